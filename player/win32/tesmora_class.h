#pragma once
// The one COM class of Tesmora.dll: the media framework's byte-stream handler for .zlv.
// The same id is written by its registration script (tesmora.rgs).
#include <windows.h>

// {4E401726-46CF-4CBB-BDE5-BA93A0F1A3CB}
constexpr CLSID CLSID_ZlvByteStreamHandler = {
    0x4e401726, 0x46cf, 0x4cbb, {0xbd, 0xe5, 0xba, 0x93, 0xa0, 0xf1, 0xa3, 0xcb}};

// The module handle of Tesmora.dll, for its resources.
HMODULE TesmoraModule();
