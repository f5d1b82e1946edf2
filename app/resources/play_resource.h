#pragma once
// Dialogs and controls of zelvor.exe play (in zelvor.rc).
#define IDD_PLAY_PASSWORD 401
#define IDD_PLAYING 402
#define IDC_PLAY_FILE_NAME 1401
#define IDC_PLAY_PASSWORD 1402
#define IDC_PLAY_NAMES 1403
#define IDC_PLAY_LINK 1404
#define IDC_PLAY_COPY 1405
#define IDC_PLAY_STOP 1406
#define IDC_PLAY_NOTE 1407
