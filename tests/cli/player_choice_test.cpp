/*
 * Checks how a player's command line is chosen, split into words and quoted for Windows. Nothing
 * is started and no installed program is looked up: ChoosePlayer asks a function passed in, so the
 * results are the same on every machine.
 */
#include "cli/player_choice.h"

#include <gtest/gtest.h>

#include "platform/path.h"

namespace {

using Words = std::vector<std::u16string>;

TEST(PlayerChoice, OptionThenEnvironmentThenInstalledThenOpener) {
  auto none = [](const std::u16string&) { return false; };
  auto vlcOnly = [](const std::u16string& name) { return name == u"vlc"; };
  auto both = [](const std::u16string&) { return true; };
  EXPECT_EQ(ChoosePlayer(u"mpv --fs", u"vlc", both).words, (Words{u"mpv", u"--fs"}));
  EXPECT_EQ(ChoosePlayer(u"", u"celluloid", both).words, (Words{u"celluloid"}));
  // An option of blanks alone counts as not given, and mpv is preferred when both players are
  // installed.
  EXPECT_EQ(ChoosePlayer(u"  ", u"", both).words, (Words{u"mpv"}));
  EXPECT_EQ(ChoosePlayer(u"", u"", vlcOnly).words, (Words{u"vlc"}));
  PlayerChoice opener = ChoosePlayer(u"", u"", none);
  EXPECT_TRUE(opener.opener);
  EXPECT_TRUE(opener.words.empty());
}

TEST(PlayerChoice, CommandsSplitWithoutAShell) {
  EXPECT_EQ(SplitCommand(u"mpv  --fs\t--volume=50"), (Words{u"mpv", u"--fs", u"--volume=50"}));
  EXPECT_EQ(SplitCommand(u"'/opt/my player/play' \"a b\" ''"), (Words{u"/opt/my player/play", u"a b", u""}));
  // Shell characters stay plain text inside the words.
  EXPECT_EQ(SplitCommand(u"vlc; rm -rf x $(id)"), (Words{u"vlc;", u"rm", u"-rf", u"x", u"$(id)"}));
  EXPECT_TRUE(SplitCommand(u"").empty());
}

TEST(PlayerChoice, WindowsArgumentsQuotedAsTheRuntimeReadsThem) {
  EXPECT_EQ(QuoteWindowsArgument(u"http://127.0.0.1:1/t/a%20b.mp4"), u"http://127.0.0.1:1/t/a%20b.mp4");
  EXPECT_EQ(QuoteWindowsArgument(u"C:\\Program Files\\VLC\\vlc.exe"), u"\"C:\\Program Files\\VLC\\vlc.exe\"");
  EXPECT_EQ(QuoteWindowsArgument(u"a \"b\""), u"\"a \\\"b\\\"\"");
  EXPECT_EQ(QuoteWindowsArgument(u"end\\ "), u"\"end\\ \"");
  // The last backslash is doubled, or it would escape the closing quote; the one before a space
  // above stays single.
  EXPECT_EQ(QuoteWindowsArgument(u"dir with space\\"), u"\"dir with space\\\\\"");
  EXPECT_EQ(QuoteWindowsArgument(u""), u"\"\"");
}

}  // namespace
