#pragma once
// The password journal: an optional text file beside the program that gets one time-stamped
// line each time a dialog accepts a password. It is written only when it already exists (a
// user who wants it creates an empty file), in UTF-8 without a byte order mark. A line never
// holds the password or anything made from it, only which dialog accepted one.
#include <string>

#include "platform/clock.h"

constexpr char16_t kJournalFileName[] = u"Zelvor.log";
// The messages, one per dialog that accepts a password.
constexpr char16_t kJournalPasswordSet[] = u"设置密码对话框接受了新密码";
constexpr char16_t kJournalParametersPassword[] = u"参数对话框接受了新密码";

// "%4d年%.2d月%.2d日%.2d:%.2d:%.2d  Messager:%s\n" in UTF-8.
std::string FormatJournalLine(const platform::LocalTime& time, const std::u16string& message);
// Appends a line with the local time now to fileName in the folder of the program's
// executable. A journal that does not exist or cannot be written is passed over in silence.
void AppendJournalLine(const std::u16string& fileName, const std::u16string& message);
// The same for a journal at a given path; nonzero when the line was written. A failed write
// takes back whatever part of the line reached the file.
int AppendJournalLineAt(const std::u16string& path, const std::string& line);
