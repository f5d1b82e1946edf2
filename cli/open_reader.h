#pragma once
// Opening a container for reading in zlv cat and zlv mount, with the messages the other verbs
// give: why it does not open, or that the password does not fit.
#include <string>

#include "cli/console.h"
#include "crypto/container_reader.h"

bool OpenReader(const std::u16string& path, CContainerReader& reader, CConsole& console);
// Opens and unlocks with password; the password is tested only once the container opened.
bool OpenReader(const std::u16string& path, const std::u16string& password, CContainerReader& reader,
                CConsole& console);
// Reports why CheckPassword refused.
void ReportRefusedPassword(const std::u16string& path, CConsole& console);
