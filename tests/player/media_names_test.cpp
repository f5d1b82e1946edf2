// The names the player plug-in hands on and shows.
#include <gtest/gtest.h>

#include "platform/path.h"
#include "player/media_names.h"

namespace {

// A name as stored in a container, with the URL and content type expected from it. The URL is what
// follows the last slash, backslash or colon, and the type comes from the last extension of that
// remainder, whatever its case. So clip.avi:hidden.txt becomes hidden.txt and has no type,
// although .avi appears earlier.
struct StoredNameCase {
  std::u16string storedName;
  std::u16string url;
  std::u16string contentType;
};

TEST(MediaNames, UrlIsTheLastPartAndTypeFollowsTheExtension) {
  const StoredNameCase cases[] = {
      {u"clip.avi", u"clip.avi", u"video/avi"},
      {u"电影 第一集.MP4", u"电影 第一集.MP4", u"video/mp4"},
      {u"song.Mp3", u"song.Mp3", u"audio/mpeg"},
      {u"archive.tar.mkv", u"archive.tar.mkv", u"video/x-matroska"},
      {u"notes.txt", u"notes.txt", u""},
      {u"README", u"README", u""},
      {u"trailing.", u"trailing.", u""},
      {u".wmv", u".wmv", u"video/x-ms-wmv"},
      {u"", u"", u""},
      // Crafted names: no folder, drive or stream survives.
      {u"..\\..\\Windows\\evil.avi", u"evil.avi", u"video/avi"},
      {u"C:\\temp\\x.mpg", u"x.mpg", u"video/mpeg"},
      {u"dir/sub/clip.webm", u"clip.webm", u"video/webm"},
      {u"clip.avi:hidden.txt", u"hidden.txt", u""},
      {u"folder.avi\\", u"", u""},
  };
  for (const StoredNameCase& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.storedName));
    // Compared as UTF-8 to keep failure messages readable for the Chinese names; the conversion
    // loses nothing in these rows.
    EXPECT_EQ(platform::Utf16ToUtf8(StoredMediaUrl(c.storedName)), platform::Utf16ToUtf8(c.url));
    EXPECT_EQ(platform::Utf16ToUtf8(StoredMediaContentType(c.storedName)), platform::Utf16ToUtf8(c.contentType));
  }
}

}  // namespace

namespace {

// Percent escapes are decoded only behind a file: scheme, itself matched in any case. The decoded
// bytes are UTF-8: %E7%94%B5 gives the single character 电. A percent sign without two hex digits
// after it stays as it is, as in 100%.zlv.
TEST(MediaNames, ContainerFileNameFromPathsAndFileUrls) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"C:\\Videos\\clip.avi.zlv", u"clip.avi.zlv"},
      {u"clip.avi.zlv", u"clip.avi.zlv"},
      {u"\\\\server\\share\\电影.mp4.zlv", u"电影.mp4.zlv"},
      {u"file:///C:/Videos/my%20clip.avi.zlv", u"my clip.avi.zlv"},
      {u"FILE:///C:/Videos/%E7%94%B5%E5%BD%B1.zlv", u"电影.zlv"},
      {u"file:///C:/a/100%.zlv", u"100%.zlv"},
      {u"file:///C:/a/%zz%4.zlv", u"%zz%4.zlv"},
      {u"C:\\Videos\\50%20off.zlv", u"50%20off.zlv"},  // a path keeps its percent signs
      {u"", u""},
  };
  for (const auto& [url, name] : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(url));
    EXPECT_EQ(platform::Utf16ToUtf8(ContainerFileName(url)), platform::Utf16ToUtf8(name));
  }
}

}  // namespace
