#pragma once
// Where zlv's passwords come from: the first line of a file or of standard input, or the
// terminal, where they are asked as the password dialogs ask them. A password is never taken
// from the command line itself.
#include <string>
#include <vector>

#include "batch/password_rules.h"
#include "cli/console.h"

enum class Obtained {
  kOk,
  kRefused,      // a reason was shown; nothing was done (exit status 2)
  kCancelled,    // the input ended at a prompt (exit status 1)
  kInterrupted,  // Ctrl+C (exit status 130)
};

// The first line of the file at path, or of standard input for "-".
Obtained ReadPasswordFile(CConsole& console, const std::u16string& path, std::u16string* password);

// A password for new containers: from the file, or typed twice on the terminal until it passes
// the rules of setting a password. Only a password hashed in the code page (format 1's) must fit it.
Obtained ObtainNewPassword(CConsole& console, const std::u16string& passwordFile, std::u16string* password,
                           bool hashedInCodePage = true);

// Whether the code page holds password exactly, as a format-1 container's password must be; says
// why not on the console.
bool PasswordFitsForNewContainers(CConsole& console, const std::u16string& password);

// A password that opens containers: from the file, or typed on the terminal. When
// testOnFirstContainer is set, a typed password must open the first of containers that opens
// at all, as the decrypt parameters dialog demands; otherwise it must only not be empty.
Obtained ObtainPassword(CConsole& console, const std::u16string& passwordFile,
                        const std::vector<std::u16string>& containers, bool testOnFirstContainer,
                        std::u16string* password);

// The old and the new password of a change, each from its file or typed, under the rules of the
// change-password dialog; a typed old password is tested on the first container that opens.
Obtained ObtainPasswordChange(CConsole& console, const std::u16string& oldFile, const std::u16string& newFile,
                              const std::vector<std::u16string>& containers, std::u16string* oldPassword,
                              std::u16string* newPassword);

// Why the password rules refused a password, in zlv's language.
std::u16string VerdictText(const PasswordVerdict& verdict);
