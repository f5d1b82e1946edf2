/*
 * Runs ParseOptions on command lines given as lists of words, the program's own name not among
 * them, and checks the options or the error text that come back. Two tables carry most of the
 * cases: one of accepted lines, where every listed field is compared, and one of refused lines,
 * where the exact message is. Serve, play, help and version have tests of their own because they
 * use fields the first table has no columns for. Each case parses into a fresh ZlvOptions, so no
 * value carries over from the case before.
 */
#include <gtest/gtest.h>

#include "cli/options.h"
#include "platform/path.h"

namespace {

using Args = std::vector<std::u16string>;

std::string Utf8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

// The brackets show where each word starts and ends: "[o u t] " is one word with spaces, "[o] [u]
// [t] " is three.
std::string Describe(const Args& args) {
  std::string text;
  for (const auto& arg : args) text += "[" + Utf8(arg) + "] ";
  return text;
}

TEST(OptionsTest, AcceptedCommandLines) {
  struct Case {
    Args args;
    ZlvCommand command;
    Args files;
    std::u16string output, passwordFile, newPasswordFile;
    uint32_t codePage;
    bool overwrite, keepBoth, quiet;
  };
  // Columns follow the order of Case: words, command, files, output, password file, new password
  // file, code page, then overwrite, keepBoth and quiet. The rows fix the ways a value may be
  // attached: "-o out", "-oout", "--output=out", and "-qo out", where q is a flag and o takes the
  // next word. Only the first '=' separates, so "--password-file=p=q" gives "p=q". Options may
  // stand before the command, and fields a line does not set must keep the empty, 0 or false shown
  // here.
  const Case cases[] = {
      {{u"encrypt", u"a.avi", u"b.avi"}, ZlvCommand::kEncrypt, {u"a.avi", u"b.avi"}, u"", u"", u"", 0, false, false, false},
      {{u"-o", u"out", u"decrypt", u"a.zlv"}, ZlvCommand::kDecrypt, {u"a.zlv"}, u"out", u"", u"", 0, false, false, false},
      {{u"decrypt", u"-oout", u"a.zlv"}, ZlvCommand::kDecrypt, {u"a.zlv"}, u"out", u"", u"", 0, false, false, false},
      {{u"encrypt", u"--output=o u t", u"a"}, ZlvCommand::kEncrypt, {u"a"}, u"o u t", u"", u"", 0, false, false, false},
      {{u"encrypt", u"-qo", u"out", u"a"}, ZlvCommand::kEncrypt, {u"a"}, u"out", u"", u"", 0, false, false, true},
      {{u"encrypt", u"--keep-both", u"--quiet", u"a"}, ZlvCommand::kEncrypt, {u"a"}, u"", u"", u"", 0, false, true, true},
      {{u"decrypt", u"--overwrite", u"--password-file", u"-", u"a"}, ZlvCommand::kDecrypt, {u"a"}, u"", u"-", u"", 0,
       true, false, false},
      {{u"passwd", u"--password-file=old", u"--new-password-file", u"new", u"c.zlv"}, ZlvCommand::kPasswd, {u"c.zlv"},
       u"", u"old", u"new", 0, false, false, false},
      {{u"check", u"--codepage", u"936", u"中文.zlv"}, ZlvCommand::kCheck, {u"中文.zlv"}, u"", u"", u"", 936, false,
       false, false},
      {{u"encrypt", u"--password-file=p=q", u"a"}, ZlvCommand::kEncrypt, {u"a"}, u"", u"p=q", u"", 0, false, false,
       false},
      {{u"info", u"--codepage=65001", u"x"}, ZlvCommand::kInfo, {u"x"}, u"", u"", u"", 65001, false, false, false},
      // "--" ends the options; "-" alone is a file name.
      {{u"encrypt", u"--", u"-q", u"--help", u"-"}, ZlvCommand::kEncrypt, {u"-q", u"--help", u"-"}, u"", u"", u"", 0,
       false, false, false},
  };
  for (const auto& c : cases) {
    ZlvOptions options;
    std::u16string error;
    // A refused line ends the whole test, since comparing fields after a failed parse would say
    // nothing; the mismatches below only get recorded and the loop goes on.
    ASSERT_TRUE(ParseOptions(c.args, &options, &error)) << Describe(c.args) << Utf8(error);
    EXPECT_EQ(options.command, c.command) << Describe(c.args);
    EXPECT_EQ(options.files, c.files) << Describe(c.args);
    EXPECT_EQ(options.outputFolder, c.output) << Describe(c.args);
    EXPECT_EQ(options.passwordFile, c.passwordFile) << Describe(c.args);
    EXPECT_EQ(options.newPasswordFile, c.newPasswordFile) << Describe(c.args);
    EXPECT_EQ(options.codePage, c.codePage) << Describe(c.args);
    EXPECT_EQ(options.overwrite, c.overwrite) << Describe(c.args);
    EXPECT_EQ(options.keepBoth, c.keepBoth) << Describe(c.args);
    EXPECT_EQ(options.quiet, c.quiet) << Describe(c.args);
  }
}

TEST(OptionsTest, ServeAndPlayOptions) {
  ZlvOptions serve, play;
  std::u16string error;
  ASSERT_TRUE(ParseOptions({u"serve", u"--listen", u"0.0.0.0:8080", u"-q", u"a.zlv", u"dir"}, &serve, &error));
  EXPECT_EQ(serve.command, ZlvCommand::kServe);
  EXPECT_EQ(serve.listen, u"0.0.0.0:8080");
  // The parentheses round Args{...} are needed: the preprocessor does not group by braces and
  // would take the comma inside as one between macro arguments.
  EXPECT_EQ(serve.files, (Args{u"a.zlv", u"dir"}));
  ASSERT_TRUE(ParseOptions({u"play", u"--port=8081", u"--player", u"mpv --fs", u"a.zlv"}, &play, &error));
  EXPECT_EQ(play.command, ZlvCommand::kPlay);
  EXPECT_EQ(play.port, 8081);
  // The player's command line is kept as one string, space included; ParseOptions does not split
  // it.
  EXPECT_EQ(play.player, u"mpv --fs");
}

TEST(OptionsTest, HelpAndVersionNeedNoCommand) {
  // "encrypt -h" names no file, which without the -h is refused with "no files given", so asking
  // for help has to lift that check as well as the need for a command.
  for (const Args& args : {Args{u"--help"}, Args{u"-h"}, Args{u"encrypt", u"-h"}, Args{u"--version"}}) {
    ZlvOptions options;
    std::u16string error;
    EXPECT_TRUE(ParseOptions(args, &options, &error)) << Describe(args);
    EXPECT_TRUE(options.help || options.version) << Describe(args);
  }
}

TEST(OptionsTest, RefusedCommandLinesSayWhy) {
  struct Case {
    Args args;
    std::u16string error;
  };
  // Each row breaks one rule, so the expected message does not depend on which check runs first.
  // Numbers are tried just outside their range, 0 and 65536, for both code pages and ports. "+936"
  // and "93 6" show that a code page is digits only, and the twenty nines exceed what 64 bits
  // hold, so an overflow must be refused, not wrapped into some valid number. "--output=" counts
  // as a missing value, and its message names the option without the '='.
  const Case cases[] = {
      {{}, u"no command given"},
      {{u"a.avi"}, u"unknown command: a.avi"},
      {{u"encrypt"}, u"no files given"},
      {{u"encrypt", u"--pasword-file", u"p", u"a"}, u"unknown option: --pasword-file"},
      {{u"encrypt", u"-x", u"a"}, u"unknown option: -x"},
      {{u"encrypt", u"a", u"-o"}, u"option needs a value: -o"},
      {{u"encrypt", u"a", u"--output"}, u"option needs a value: --output"},
      {{u"encrypt", u"--output=", u"a"}, u"option needs a value: --output"},
      {{u"encrypt", u"--quiet=yes", u"a"}, u"option takes no value: --quiet"},
      {{u"encrypt", u"--overwrite", u"--keep-both", u"a"}, u"--overwrite and --keep-both cannot be used together"},
      {{u"check", u"-o", u"out", u"a"}, u"this command does not take --output"},
      {{u"passwd", u"--overwrite", u"a"}, u"this command does not take --overwrite"},
      {{u"info", u"--keep-both", u"a"}, u"this command does not take --keep-both"},
      {{u"decrypt", u"--new-password-file", u"n", u"a"}, u"this command does not take --new-password-file"},
      {{u"info", u"--password-file", u"p", u"a"}, u"this command does not take --password-file"},
      {{u"passwd", u"--password-file", u"-", u"--new-password-file", u"-", u"a"},
       u"the two password files cannot both be standard input"},
      {{u"check", u"--json", u"a"}, u"this command does not take --json"},
      {{u"check", u"--codepage", u"0", u"a"}, u"not a code page: 0"},
      {{u"check", u"--codepage", u"65536", u"a"}, u"not a code page: 65536"},
      {{u"check", u"--codepage", u"+936", u"a"}, u"not a code page: +936"},
      {{u"check", u"--codepage", u"93 6", u"a"}, u"not a code page: 93 6"},
      {{u"check", u"--codepage", u"99999999999999999999", u"a"}, u"not a code page: 99999999999999999999"},
      {{u"serve", u"--port", u"0", u"a"}, u"not a port number: 0"},
      {{u"serve", u"--port", u"65536", u"a"}, u"not a port number: 65536"},
      {{u"cat", u"--port", u"80", u"a"}, u"this command does not take --port"},
      {{u"play", u"--listen", u"0.0.0.0", u"a"}, u"this command does not take --listen"},
      {{u"serve", u"--player", u"mpv", u"a"}, u"this command does not take --player"},
      {{u"play", u"a", u"b"}, u"play takes one container"},
      {{u"serve"}, u"no files given"},
  };
  for (const auto& c : cases) {
    ZlvOptions options;
    std::u16string error;
    bool parsed = ParseOptions(c.args, &options, &error);
    // Every row has an error text, so a refusal is expected each time; a row with an empty one
    // would expect success.
    EXPECT_EQ(parsed, c.error.empty()) << Describe(c.args);
    // Both sides are turned into UTF-8 so that a failure prints readable text.
    EXPECT_EQ(Utf8(error), Utf8(c.error)) << Describe(c.args);
  }
}

}  // namespace
