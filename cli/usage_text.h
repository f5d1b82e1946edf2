#pragma once
// zlv --help, in each language.
#include "cli/language.h"

const char16_t* UsageText(Language language);
