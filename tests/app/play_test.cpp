// What zelvor.exe play decides without a window: the player's command line from the registered
// open command, when serving stops on its own, and the playlist of several containers.
#include <gtest/gtest.h>

#include <set>

#include "app/play/idle_watch.h"
#include "app/play/played_containers.h"
#include "app/play/player_launch.h"
#include "app/play/playlist.h"
#include "tests/batch/container_fixture.h"
#include "tests/test_support.h"

namespace {

const std::u16string kLink = u"http://127.0.0.1:50123/0123abcd/a%20b.mp4";

// Registered commands and what play starts for them. Only the .exe files in kExisting exist.
TEST(PlayerLaunch, RegisteredCommands) {
  const std::set<std::u16string> kExisting = {u"C:\\Program Files\\VLC\\vlc.exe", u"C:\\mpv\\mpv.exe"};
  auto exists = [&](const std::u16string& path) { return kExisting.count(path) != 0; };
  const struct {
    const char16_t* command;
    bool browser;
    const char16_t* application;
    std::u16string commandLine;
  } cases[] = {
      {u"\"C:\\Program Files\\VLC\\vlc.exe\" --started-from-file \"%1\"", false, u"C:\\Program Files\\VLC\\vlc.exe",
       u"\"C:\\Program Files\\VLC\\vlc.exe\" --started-from-file \"" + kLink + u"\""},
      {u"\"C:\\Program Files\\VLC\\vlc.exe\" \"%L\" --fullscreen", false, u"C:\\Program Files\\VLC\\vlc.exe",
       u"\"C:\\Program Files\\VLC\\vlc.exe\" \"" + kLink + u"\" --fullscreen"},
      // Unquoted with blanks: the first prefix that names an existing .exe.
      {u"C:\\Program Files\\VLC\\vlc.exe %1", false, u"C:\\Program Files\\VLC\\vlc.exe",
       u"\"C:\\Program Files\\VLC\\vlc.exe\" " + kLink},
      {u"C:\\mpv\\mpv.exe %l %*", false, u"C:\\mpv\\mpv.exe", u"\"C:\\mpv\\mpv.exe\" " + kLink},
      // No placeholder: the link goes last, as the shell would put the file.
      {u"\"C:\\mpv\\mpv.exe\"", false, u"C:\\mpv\\mpv.exe", u"\"C:\\mpv\\mpv.exe\" \"" + kLink + u"\""},
      {u"\"C:\\mpv\\mpv.exe\" --x=%2 %I 100%% \"%V\"", false, u"C:\\mpv\\mpv.exe",
       u"\"C:\\mpv\\mpv.exe\" --x=  100% \"" + kLink + u"\""},
      // Nothing that can be started without a shell or a search: the browser.
      {u"", true, u"", u""},
      {u"   ", true, u"", u""},
      {u"\"C:\\Users\\u\\Desktop\\VLC.lnk\" \"%1\"", true, u"", u""},
      {u"\"C:\\tools\\play.bat\" \"%1\"", true, u"", u""},
      {u"wmplayer.exe /Open \"%L\"", true, u"", u""},
      {u"\"%ProgramFiles%\\x\\x.exe\" \"%1\"", true, u"", u""},
      {u"shell:AppsFolder\\Microsoft.ZuneVideo_8wekyb3d8bbwe!Microsoft.ZuneVideo", true, u"", u""},
      {u"\"C:\\Program Files\\VLC\\vlc.exe", true, u"", u""},
      {u"C:\\Program Files\\Gone\\gone.exe %1", true, u"", u""},
  };
  for (const auto& c : cases) {
    PlayerLaunch launch = PlayerLaunchFor(c.command, kLink, exists);
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.command)));
    EXPECT_EQ(launch.browser, c.browser);
    EXPECT_EQ(launch.application, c.application);
    EXPECT_EQ(launch.commandLine, c.commandLine);
  }
}

// A link that could end its quotes or add an argument is never put into a command line.
TEST(PlayerLaunch, RefusesLinksThatWouldBreakTheirQuotes) {
  auto exists = [](const std::u16string&) { return true; };
  for (const char16_t* link : {u"", u"http://a/\" --evil", u"http://a/b c"})
    EXPECT_TRUE(PlayerLaunchFor(u"\"C:\\mpv\\mpv.exe\" \"%1\"", link, exists).browser) << link[0];
}

TEST(IdleWatch, Decisions) {
  const int64_t kIdle = 30000;
  struct Event {
    char kind;  // 'a' activity, 'x' player exited, '?' expect running, '!' expect stopped
    int64_t at;
  };
  const struct {
    const char* name;
    std::vector<Event> events;
  } cases[] = {
      {"a running player keeps it serving however long", {{'a', 1000}, {'?', 1000000}}},
      {"the player's exit and quiet for the idle time", {{'a', 5000}, {'x', 6000}, {'?', 35999}, {'!', 36000}}},
      {"a player that hands over at once: requests keep it going",
       {{'x', 100}, {'a', 20000}, {'a', 45000}, {'?', 74999}, {'!', 75000}}},
      {"a hand-over before any request waits from the exit", {{'x', 10}, {'?', 30009}, {'!', 30010}}},
      {"only the first exit counts", {{'x', 1000}, {'x', 20000}, {'!', 31000}}},
  };
  for (const auto& c : cases) {
    CIdleWatch watch(kIdle, 0);
    for (const Event& e : c.events) {
      if (e.kind == 'a') watch.Activity(e.at);
      if (e.kind == 'x') watch.PlayerExited(e.at);
      if (e.kind == '?' || e.kind == '!') {
        EXPECT_EQ(watch.ShouldStop(e.at), e.kind == '!') << c.name << " at " << e.at;
      }
    }
  }
}

TEST(Playlist, EntriesInOrderWithTitles) {
  EXPECT_EQ(M3uPlaylist({{"a.mp4", "http://h/t/a.mp4"}, {"第二\r\n#EXT.mkv", "http://h/t/x.mkv"}}),
            "#EXTM3U\r\n#EXTINF:-1,a.mp4\r\nhttp://h/t/a.mp4\r\n#EXTINF:-1,第二  #EXT.mkv\r\nhttp://h/t/x.mkv\r\n");
  EXPECT_EQ(M3uPlaylist({}), "#EXTM3U\r\n");
}

class PlayedContainersTest : public testing::Test {
 protected:
  // Makes the container file with plain under storedName and adds it unlocked.
  void AddUnlocked(CPlayedContainers& played, const std::u16string& file, const std::u16string& storedName,
                   const std::string& plain) {
    std::u16string path = m_folder.File(file);
    EXPECT_TRUE(test_support::MakeContainer(path, storedName, plain, u"pw"));
    auto reader = std::make_unique<CContainerReader>();
    EXPECT_TRUE(reader->Open(path.c_str()));
    EXPECT_TRUE(reader->CheckPassword(u"pw"));
    played.Add(path, std::move(reader));
  }
  std::string ReadAll(CPlayedContainers& played, size_t file, uint64_t size) {
    std::string bytes(size, '\0');
    EXPECT_TRUE(played.Read(file, 0, 0, &bytes[0], static_cast<uint32_t>(size)));
    return bytes;
  }

  test_support::ScratchFolder m_folder;
};

// Several containers: their files under their stored names (the same name numbered), then the
// playlist, whose size is announced before the port is known and holds whatever port it gets.
TEST_F(PlayedContainersTest, SeveralGiveFilesAndAPlaylistOfTheirLinks) {
  const std::string plain = test_support::PatternBytes(40000, 3);
  CPlayedContainers played;
  AddUnlocked(played, u"1.zlv", u"a b.mp4", plain);
  AddUnlocked(played, u"2.zlv", u"a b.mp4", "tiny");
  AddUnlocked(played, u"3.zlv", u"playlist.m3u", "m");
  ServedSite site = played.Site("tok");
  ASSERT_EQ(site.files.size(), 4u);
  EXPECT_EQ(site.files[0].name, "a b.mp4");
  EXPECT_EQ(site.files[1].name, "a b(1).mp4");
  EXPECT_NE(site.files[2].name, "playlist.m3u");
  EXPECT_EQ(site.files[3].name, "playlist.m3u");
  EXPECT_EQ(ReadAll(played, 0, plain.size()), plain);
  for (uint16_t port : {uint16_t(8), uint16_t(8080), uint16_t(65535)}) {
    played.SetPort(port);
    std::string text = ReadAll(played, 3, site.files[3].size);
    std::string base = "http://127.0.0.1:" + std::to_string(port) + "/tok/";
    EXPECT_EQ(text.find("#EXTM3U\r\n#EXTINF:-1,a b.mp4\r\n" + base + "a%20b.mp4\r\n#EXTINF:-1,a b(1).mp4\r\n" + base +
                        "a%20b%281%29.mp4\r\n"),
              0u)
        << text;
    EXPECT_EQ(played.PlayerLink(), base + "playlist.m3u");
    char past;
    EXPECT_FALSE(played.Read(3, 0, site.files[3].size, &past, 1));
  }
  played.Close();
  char after;
  EXPECT_FALSE(played.Read(0, 0, 0, &after, 1));
}

TEST_F(PlayedContainersTest, OneGivesItsOwnLinkAndNoPlaylist) {
  CPlayedContainers played;
  AddUnlocked(played, u"1.zlv", u"a+b.mp4", "abc");
  ServedSite site = played.Site("tok");
  played.SetPort(4000);
  ASSERT_EQ(site.files.size(), 1u);
  EXPECT_EQ(played.PlayerLink(), "http://127.0.0.1:4000/tok/a%2Bb.mp4");
  EXPECT_EQ(played.Link(std::string::npos), "http://127.0.0.1:4000/tok/");
}

}  // namespace
