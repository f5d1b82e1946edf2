#pragma once
// The identity of ZelvorExtension's one class, its dual interface and its type library. The
// same values are in ../zelvor_extension.idl and ../zelvor_extension.rgs.
#include <windows.h>
#include <oaidl.h>

// {1D844D3C-5998-4705-85D4-B5DED2AADEA5}
constexpr CLSID CLSID_ZelvorExtension = {0x1D844D3C, 0x5998, 0x4705, {0x85, 0xD4, 0xB5, 0xDE, 0xD2, 0xAA, 0xDE, 0xA5}};
// {3BB80B10-687C-4AB7-8FA2-DE0A064AFF06}
constexpr IID IID_IZelvorExtension = {0x3BB80B10, 0x687C, 0x4AB7, {0x8F, 0xA2, 0xDE, 0x0A, 0x06, 0x4A, 0xFF, 0x06}};
// {E6A7AAC2-90B8-4739-8C70-3486D7DB629B}
constexpr GUID LIBID_ZELVOREXTENSIONLib = {0xE6A7AAC2, 0x90B8, 0x4739, {0x8C, 0x70, 0x34, 0x86, 0xD7, 0xDB, 0x62, 0x9B}};

// A dual automation interface with no methods of its own.
struct IZelvorExtension : public IDispatch {};
