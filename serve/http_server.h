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
  // Reads exactly count plain bytes of file at offset; 0 when they cannot all be read.
  virtual int Read(size_t file, uint64_t offset, void* buffer, uint32_t count) = 0;
  // The file's block size: chunks start and end on multiples of it where they can.
  virtual uint32_t BlockSize(size_t file) const = 0;
};

struct ServerLimits {
  int connections = 64;          // more at once are closed as soon as accepted
  int idleSeconds = 20;          // to receive a whole request head, or between requests
  int stallSeconds = 60;         // for one chunk of an answer to be taken
  uint32_t headerBytes = 8192;   // request line and headers together
};

class CHttpServer {
 public:
  CHttpServer();
  ~CHttpServer();
  CHttpServer(const CHttpServer&) = delete;
  CHttpServer& operator=(const CHttpServer&) = delete;

  // Listens on address (an IP literal) and port (0: a free one) and serves site from bytes,
  // which must outlive Stop. Returns 1, or 0 with the system's reason in *error.
  int Start(const ServedSite& site, const std::string& address, uint16_t port, IServedBytes& bytes,
            const ServerLimits& limits, std::string* error);
  uint16_t Port() const;
  // Connections taken from the system's queue since Start (those over the limit too), and those
  // open now.
  uint64_t AcceptedConnections() const;
  int OpenConnections() const;
  // Stops at once: no handler runs after it begins; every connection and the listener are
  // closed when it returns.
  void Stop();

 private:
  struct State;
  std::unique_ptr<State> m_state;
};
