#pragma once
// Shows a refused password verdict as a message box owned by the dialog that asked.
#include <windows.h>

#include "batch/password_rules.h"

void ShowVerdict(HWND owner, const PasswordVerdict& verdict);
