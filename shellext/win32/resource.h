#pragma once
// Resource numbers of ZelvorExtension.dll.
#define IDS_PROJNAME 100
#define IDS_ZELVOREXTENSION_DESC 101
#define IDR_ZELVOREXTENSION 102
#define IDB_MENU 204
