#pragma once
// The containers zelvor.exe play serves, as the HTTP server core reads them: one file per
// unlocked container under its stored name (numbered where names meet), and for several a
// playlist of their links after them. The containers are served as zlv serve serves them
// (cli/served_containers.h): one rewritten while served is opened again with the key kept and
// served with new validators, or not found. Every read is counted, so that the window can tell
// requests are still coming. Close wipes the data keys.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cli/mount_table.h"
#include "cli/served_containers.h"
#include "crypto/container_reader.h"
#include "serve/http_decision.h"
#include "serve/http_server.h"

extern const char kPlaylistName[];  // "playlist.m3u"

class CPlayedContainers : public IServedBytes {
 public:
  // Takes an unlocked reader of the container at path; all are added before Site.
  void Add(const std::u16string& path, std::unique_ptr<CContainerReader> reader);
  size_t Count() const { return m_files.size(); }
  const std::string& Name(size_t file) const { return m_files[file].name; }

  // The site under token: the containers, and the playlist when there are several. The
  // playlist's links need the port, which is known only once the server listens: its size is
  // that of the longest port, and SetPort writes the text (filled up with a comment) before
  // the first request can come.
  ServedSite Site(const std::string& token);
  void SetPort(uint16_t port);
  // The link of the served file, or of the index page for npos.
  std::string Link(size_t file) const;
  // The link a player gets: the one container's, or the playlist's.
  std::string PlayerLink() const;
  bool HasPlaylist() const { return m_files.size() > 1; }

  int Refresh(size_t file, ServedFile* facts, uint64_t* version) override;
  int Read(size_t file, uint64_t version, uint64_t offset, void* buffer, uint32_t count) override;
  uint32_t BlockSize(size_t file) const override;
  uint64_t Reads() const { return m_reads.load(); }

  // Once serving has stopped.
  void Close();

 private:
  std::string PlaylistText(uint16_t port) const;
  std::string BaseLink(uint16_t port) const;

  std::vector<MountedFile> m_files;
  std::unique_ptr<CServedContainers> m_served;  // made by Site, over m_files
  std::string m_token;
  uint16_t m_port = 0;
  std::string m_playlist;
  std::atomic<uint64_t> m_reads{0};
};
