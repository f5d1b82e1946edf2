#pragma once
// What the parameters dialog (CWizard) decides when the user presses OK: its checks in order,
// each refusal a message while the dialog stays open. The folder is not tested for existence:
// the batch reports a folder that does not exist, file by file.
#include <cstdint>
#include <string>

#include "batch/password_rules.h"

// The folder must not be empty, nor the password; in encrypt mode (encrypt 1) the confirmation
// must be filled and equal, and the ANSI code page must hold the new password exactly unless it is
// for the strong format (strongFormat), which hashes it as typed; the
// password must open containerPath (decrypt mode: the first container of the list; empty in
// encrypt mode) when that opens at all. Messages carry the program's name as title, but a wrong
// password the container's name.
PasswordVerdict CheckWizardInput(int encrypt, const std::u16string& outputFolder, const std::u16string& password,
                                 const std::u16string& confirmation, const std::u16string& containerPath,
                                 const std::u16string& programName, bool strongFormat = false);

// The check box "使用加强格式（旧版本无法打开）" of the encrypt parameters. Its state is remembered
// per user as a number: only a stored 1 ticks it, so that format 1 stays the default.
bool StrongFormatRemembered(bool stored, uint32_t value);
uint32_t StrongFormatToRemember(bool ticked);
// The container format a run writes: 2 for an encrypt run with the box ticked, else 1.
int32_t ContainerFormatForRun(bool encrypt, bool strongFormat);
