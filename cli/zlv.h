#pragma once
// zlv's whole run over a console, from the arguments that follow the program name to the exit
// status. The platform's main function only gathers the arguments as UTF-16.
#include <string>
#include <vector>

#include "cli/console.h"

int RunZlv(const std::vector<std::u16string>& args, CConsole& console);
