#pragma once
// zlv serve's HTTP/1.1 server: Boost.Beast sessions over Boost.Asio on a few threads of its own.
// Each request is read with limits, answered as Decide (serve/http_decision.h) says, and the
// bytes of a file are read through IServedBytes in block-aligned chunks, one chunk buffer per
// connection, so memory does not grow with file size or with the number of requests.
#include <cstdint>
#include <memory>
#include <string>

#include "serve/http_decision.h"

// Where the bytes of the served files come from (container readers in zlv).
class IServedBytes {
 public:
  virtual ~IServedBytes() = default;
  // Called before each answer that names a file: compares the file with what was served last.
  // Returns 1 with *facts describing what is served now (new validators when the file changed
  // and its new version can be served) and *version naming it for Read, or 0 when the file
  // cannot be served now. *facts holds what the site says of the file when called.
  virtual int Refresh(size_t file, ServedFile* facts, uint64_t* version) {
    (void)file, (void)facts;
    *version = 0;
    return 1;
  }
  // Reads exactly count plain bytes of file at offset from the version Refresh named; 0 when
  // they cannot all be read, or when the file is no longer that version.
  virtual int Read(size_t file, uint64_t version, uint64_t offset, void* buffer, uint32_t count) = 0;
  // The file's block size: chunks start and end on multiples of it where they can.
  virtual uint32_t BlockSize(size_t file) const = 0;
};

struct ServerLimits {
  // Connections open at once. A new one at the limit closes the oldest connection that has not
  // yet presented the token; when every one has, the new one is closed.
  int connections = 64;
  int headSeconds = 10;          // to receive the whole head of a request before the token is seen
  int idleSeconds = 20;          // to receive a request head once the connection presented the token
  int stallSeconds = 60;         // for one chunk of an answer to be taken
  uint32_t headerBytes = 8192;   // request line and headers together
  // Listening on a loopback address, connections from processes of other users of this machine
  // are closed as soon as accepted (they could otherwise read the link from a player's command
  // line). Elsewhere the token is the only gate.
  bool serverUserOnlyOnLoopback = true;
};

class CHttpServer {
 public:
  CHttpServer();
  ~CHttpServer();
  CHttpServer(const CHttpServer&) = delete;
  CHttpServer& operator=(const CHttpServer&) = delete;

  // Listens on address (an IP literal) and port (0: a free one) and serves site from bytes,
  // which must outlive Stop. Returns 1, or 0 with the system's reason in *error (UTF-8).
  int Start(const ServedSite& site, const std::string& address, uint16_t port, IServedBytes& bytes,
            const ServerLimits& limits, std::string* error);
  uint16_t Port() const;
  // Connections taken from the system's queue since Start (those closed at once too), those
  // open now, and the most that were ever open at once.
  uint64_t AcceptedConnections() const;
  int OpenConnections() const;
  int PeakConnections() const;
  // Stops at once: no handler runs after it begins; every connection and the listener are
  // closed when it returns.
  void Stop();

 private:
  struct State;
  std::unique_ptr<State> m_state;
};
