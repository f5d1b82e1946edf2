// Resource ids shared by the resource script and the code.
#pragma once

#define IDI_ZELVOR 128

#define IDD_PWD_SET 129
#define IDD_PWD_CHECK 130
#define IDD_PROCESS 131
#define IDD_DETAILS 141
#define IDD_CHANGE_PWD 151

// Password dialogs
#define IDC_PASSWORD 1002
#define IDC_CONFIRMATION 1007
#define IDC_FILE_NAME 1015
#define IDC_SKIP 1028
#define IDC_NEW_CONFIRMATION 1056
#define IDC_OLD_PASSWORD 1057
#define IDC_NEW_PASSWORD 1058

// Progress dialog
#define IDC_FILE_PROGRESS 1009
#define IDC_TOTAL_PROGRESS 1010
#define IDC_PAUSE 1011
#define IDC_ACTION 1014
#define IDC_KIND 1015
#define IDC_ELAPSED 1016
#define IDC_REMAINING 1017
#define IDC_TOTAL_PERCENT 1018
#define IDC_BACKGROUND 1019
#define IDC_FILE_PERCENT 1020

// Details of a batch
#define IDC_DETAILS_TEXT 1026
