// Resource ids of Tesmora.dll. The password dialog's controls carry the same ids as those of
// the program's container-password dialog.
#pragma once

#define IDD_PLAYER_PWD 101
#define IDR_TESMORA_REGISTRY 102

#define IDC_PASSWORD 1002
#define IDC_FILE_NAME 1015
