/*
 * Gives the HTTP server one numbered list of files: the containers from 0 on and, when there are
 * several, the playlist right after the last. Calls for a container go on to m_served, while the
 * playlist is answered from the text in m_playlist. The order is Add for each container, then
 * Site, which makes m_served, then SetPort once the port is known, then links and reads, and Close
 * at the end.
 */
#include "app/play/played_containers.h"

#include <cstring>

#include "app/play/playlist.h"
#include "cli/mount_table.h"
#include "platform/path.h"
#include "serve/served_file_facts.h"
#include "serve/url_text.h"

const char kPlaylistName[] = "playlist.m3u";

namespace {

std::u16string FileNameOf(const std::u16string& path) {
  size_t cut = path.find_last_of(u"\\/");
  return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

}  // namespace

void CPlayedContainers::Add(const std::u16string& path, std::unique_ptr<CContainerReader> reader) {
  // A container may not take the playlist's name even when it is served alone.
  auto taken = [this](const std::u16string& candidate) {
    std::string name = platform::Utf16ToUtf8(candidate);
    if (name == kPlaylistName) return true;
    for (const MountedFile& file : m_files)
      if (file.name == name) return true;
    return false;
  };
  // The reader is asked for its name here, before it is moved into the list.
  std::u16string name = MountName(reader->Name(), FileNameOf(path), taken);
  m_files.push_back({platform::Utf16ToUtf8(name), path, std::move(reader)});
}

ServedSite CPlayedContainers::Site(const std::string& token) {
  // Must be set before PlaylistText, whose links contain the token.
  m_token = token;
  m_served = std::make_unique<CServedContainers>(m_files);
  ServedSite site = m_served->Site(token);
  if (HasPlaylist()) {
    // Five digits is the longest a port gets, so the text SetPort makes later is never longer than
    // the size announced here.
    m_playlist = PlaylistText(65535);
    ServedFile file;
    file.name = kPlaylistName;
    file.size = m_playlist.size();
    file.contentType = "audio/x-mpegurl";
    file.lastModified = HttpDate(0);
    file.etag = EntityTag(m_playlist.size(), 0, reinterpret_cast<const uint8_t*>(token.data()), token.size());
    site.files.push_back(file);
  }
  return site;
}

void CPlayedContainers::SetPort(uint16_t port) {
  m_port = port;
  if (!HasPlaylist()) return;
  size_t size = m_playlist.size();
  // With three containers and port 8080 each link is one digit shorter than announced, so 3
  // characters are missing: a # and two blanks.
  std::string text = PlaylistText(port);
  // A comment line at the end fills the text up to the size announced.
  if (text.size() < size) text += "#" + std::string(size - text.size() - 1, ' ');
  m_playlist = text;
}

std::string CPlayedContainers::BaseLink(uint16_t port) const {
  return "http://127.0.0.1:" + std::to_string(port) + "/" + m_token + "/";
}

std::string CPlayedContainers::PlaylistText(uint16_t port) const {
  std::vector<PlaylistEntry> entries;
  for (const MountedFile& played : m_files)
    entries.push_back({played.name, BaseLink(port) + PercentEncode(played.name)});
  return M3uPlaylist(entries);
}

std::string CPlayedContainers::Link(size_t file) const {
  if (file == std::string::npos) return BaseLink(m_port);
  return BaseLink(m_port) + PercentEncode(file < m_files.size() ? m_files[file].name : std::string(kPlaylistName));
}

// The index one past the last container makes Link choose the playlist's name.
std::string CPlayedContainers::PlayerLink() const { return Link(HasPlaylist() ? m_files.size() : 0); }

// The playlist is made here and never changes: only the containers are looked at anew.
int CPlayedContainers::Refresh(size_t file, ServedFile* facts, uint64_t* version) {
  if (file < m_files.size()) return m_served->Refresh(file, facts, version);
  *version = 0;
  return 1;
}

int CPlayedContainers::Read(size_t file, uint64_t version, uint64_t offset, void* buffer, uint32_t count) {
  // Counted before any check, so a refused read also shows as activity.
  m_reads.fetch_add(1);
  if (file == m_files.size()) {
    // Once offset is known to be within the size the subtraction cannot wrap, as offset + count
    // could.
    if (offset > m_playlist.size() || count > m_playlist.size() - offset) return 0;
    std::memcpy(buffer, m_playlist.data() + offset, count);
    return 1;
  }
  if (file > m_files.size() || !m_served) return 0;
  return m_served->Read(file, version, offset, buffer, count);
}

uint32_t CPlayedContainers::BlockSize(size_t file) const {
  return file < m_files.size() ? m_served->BlockSize(file) : 16;
}

// The readers opened again for rewritten containers go with m_served; the first ones are closed.
void CPlayedContainers::Close() {
  m_served.reset();
  for (MountedFile& played : m_files) played.reader->Close();
}
