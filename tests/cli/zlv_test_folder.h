// What the in-process zlv tests share: a scratch folder with password files, and the language
// they watch zlv in (Chinese, the language of the program's own texts), put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "cli/messages.h"
#include "platform/codepage.h"
#include "platform/path.h"
#include "tests/test_support.h"

class ZlvTestFolder : public ::testing::Test {
 protected:
  void SetUp() override { SetLanguage(Language::kChinese); }
  void TearDown() override {
    platform::SetAnsiCodePage(0);
    SetLanguage(Language::kEnglish);
  }

  std::u16string File(const std::u16string& name) { return m_folder.File(name); }

  // A file with a password line, for --password-file.
  std::u16string PasswordFile(const std::string& line) {
    std::u16string path = File(platform::Utf8ToUtf16("pw-" + std::to_string(m_passwordFiles++)));
    EXPECT_TRUE(test_support::WriteBytes(path, line + "\n"));
    return path;
  }

  test_support::ScratchFolder m_folder;
  int m_passwordFiles = 0;
};
