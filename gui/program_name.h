#pragma once
// The program's name, which message boxes show when they are given no title: the
// executable's file name without its extension.
#include <string>

std::u16string ProgramNameFromPath(const std::u16string& executablePath);
std::u16string ProgramName();
