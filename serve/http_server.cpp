#include "serve/http_server.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "serve/tcp_peer.h"

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

constexpr uint32_t kChunkTarget = 128 * 1024;

class Session;

struct Shared {
  IServedBytes* bytes = nullptr;
  ServerLimits limits;
  bool serverUserOnly = false;
  std::atomic<int> connections{0};  // sessions holding a place under limits.connections
  std::atomic<int> peak{0};
  std::atomic<uint64_t> accepted{0};

  std::shared_ptr<const ServedSite> Site() {
    std::lock_guard<std::mutex> lock(siteLock);
    return site;
  }
  void SetSite(std::shared_ptr<const ServedSite> newSite) {
    std::lock_guard<std::mutex> lock(siteLock);
    site = std::move(newSite);
  }
  // The site with one file's facts replaced, as every later request sees it.
  std::shared_ptr<const ServedSite> ReplaceFile(size_t index, const ServedFile& facts) {
    std::lock_guard<std::mutex> lock(siteLock);
    auto changed = std::make_shared<ServedSite>(*site);
    changed->files[index] = facts;
    site = changed;
    return site;
  }

  void TakePlace() {
    int now = ++connections;
    for (int seen = peak.load(); now > seen && !peak.compare_exchange_weak(seen, now);) {
    }
  }
  void Register(const std::shared_ptr<Session>& session);
  // Closes the oldest connection that has not presented the token; false when there is none.
  bool EvictOneUntrusted();

 private:
  std::mutex siteLock;
  std::shared_ptr<const ServedSite> site;
  std::mutex untrustedLock;
  std::list<std::weak_ptr<Session>> untrusted;  // oldest first; some may have ended or presented it
};

std::string Text(beast::string_view view) { return std::string(view.data(), view.size()); }

RequestParse ParseResult(const beast::error_code& ec) {
  if (!ec) return RequestParse::kOk;
  if (ec == http::error::header_limit || ec == http::error::buffer_overflow) return RequestParse::kTooLarge;
  return RequestParse::kMalformed;
}

// One connection: read a request head, answer it, and again while the client keeps it alive.
// Every handler runs on the connection's strand; the session lives as long as one is pending.
class Session : public std::enable_shared_from_this<Session> {
 public:
  // The caller has taken the connection's place under the limit (Shared::TakePlace).
  Session(tcp::socket&& socket, Shared& shared)
      : m_stream(std::move(socket)), m_buffer(shared.limits.headerBytes), m_shared(shared) {}
  ~Session() { LeavePlace(); }

  void Start() {
    net::dispatch(m_stream.get_executor(), beast::bind_front_handler(&Session::ReadRequest, shared_from_this()));
  }

  bool Trusted() const { return m_trusted.load(); }

  // Gives up the connection's place at once, so that a new one can take it, and closes it on its
  // own strand: a pending read or write then ends the session.
  void Evict() {
    LeavePlace();
    net::post(m_stream.get_executor(), [self = shared_from_this()] {
      beast::error_code ignored;
      self->m_stream.socket().close(ignored);
    });
  }

 private:
  void LeavePlace() {
    if (m_holdsPlace.exchange(false)) --m_shared.connections;
  }

  void ReadRequest() {
    m_parser.emplace();
    m_parser->header_limit(m_shared.limits.headerBytes);
    int seconds = m_trusted ? m_shared.limits.idleSeconds : m_shared.limits.headSeconds;
    m_stream.expires_after(std::chrono::seconds(seconds));
    http::async_read_header(m_stream, m_buffer, *m_parser,
                            beast::bind_front_handler(&Session::OnRead, shared_from_this()));
  }

  void OnRead(beast::error_code ec, std::size_t) {
    bool protocolError = ec && ec.category() == http::make_error_code(http::error::bad_method).category() &&
                         ec != http::error::end_of_stream;
    if (ec && !protocolError) return;  // closed, reset or timed out: the session ends here
    RequestHead head;
    head.parse = ParseResult(ec);
    if (head.parse == RequestParse::kOk) ReadHead(m_parser->get(), &head);
    DecideWithCurrentFile(head);
    if (m_answer.tokenPresented) m_trusted = true;
    m_keepAlive = head.parse == RequestParse::kOk && m_parser->get().keep_alive() && !m_answer.close &&
                  (m_parser->content_length().value_or(0) == 0 && !m_parser->chunked());
    Respond(head.version);
  }

  static void ReadHead(const http::request<http::empty_body>& request, RequestHead* head) {
    head->method = Text(request.method_string());
    head->target = Text(request.target());
    head->version = request.version() == 10 ? 10 : 11;
    auto host = request.find(http::field::host), range = request.find(http::field::range),
         ifRange = request.find(http::field::if_range);
    if ((head->hasHost = host != request.end())) head->host = Text(host->value());
    head->repeatedHost = request.count(http::field::host) > 1;
    head->hasTransferEncoding = request.find(http::field::transfer_encoding) != request.end();
    if ((head->hasRange = range != request.end())) head->range = Text(range->value());
    if ((head->hasIfRange = ifRange != request.end())) head->ifRange = Text(ifRange->value());
  }

  // An answer that names a file is decided on what the file is now: when its container changed,
  // on the new one's facts, or as not found when it can no longer be served.
  void DecideWithCurrentFile(const RequestHead& head) {
    std::shared_ptr<const ServedSite> site = m_shared.Site();
    m_answer = Decide(*site, head);
    if (!m_answer.namesFile) return;
    size_t index = m_answer.file;
    ServedFile facts = site->files[index];
    facts.gone = !m_shared.bytes->Refresh(index, &facts, &m_version);
    const ServedFile& was = site->files[index];
    if (facts.gone != was.gone || facts.etag != was.etag || facts.size != was.size ||
        facts.lastModified != was.lastModified) {
      site = m_shared.ReplaceFile(index, facts);
      m_answer = Decide(*site, head);
    }
  }

  void Respond(int version) {
    m_response.emplace();
    m_response->version(version);
    m_response->result(m_answer.status);
    for (const auto& header : m_answer.headers) m_response->set(header.first, header.second);
    m_response->keep_alive(m_keepAlive);
    m_serializer.emplace(*m_response);
    m_stream.expires_after(std::chrono::seconds(m_shared.limits.stallSeconds));
    http::async_write_header(m_stream, *m_serializer,
                             beast::bind_front_handler(&Session::OnHeaderWritten, shared_from_this()));
  }

  void OnHeaderWritten(beast::error_code ec, std::size_t) {
    if (ec) return;
    if (m_answer.body == BodyKind::kPage) {
      net::async_write(m_stream, net::buffer(m_answer.page),
                       beast::bind_front_handler(&Session::OnBodyWritten, shared_from_this()));
      return;
    }
    if (m_answer.body == BodyKind::kNone) return Finish();
    m_position = m_answer.first;
    m_end = m_answer.first + m_answer.length;
    WriteChunk();
  }

  void OnBodyWritten(beast::error_code ec, std::size_t) {
    if (!ec) Finish();
  }

  // The next chunk ends on a multiple of the chunk size, itself whole blocks, so that only the
  // first chunk of a range that starts mid-block deciphers a block twice.
  void WriteChunk() {
    if (m_position == m_end) return Finish();
    uint32_t block = std::max<uint32_t>(1, m_shared.bytes->BlockSize(m_answer.file));
    uint64_t chunk = std::max<uint64_t>(block, kChunkTarget / block * block);
    uint64_t boundary = (m_position / chunk + 1) * chunk;
    uint32_t count = static_cast<uint32_t>(std::min(m_end, boundary) - m_position);
    if (m_chunk.size() < chunk) m_chunk.assign(chunk, 0);
    // A read that fails ends the connection short of its Content-Length: the client sees the
    // answer cut, never bytes of another container.
    if (!m_shared.bytes->Read(m_answer.file, m_version, m_position, m_chunk.data(), count)) return;
    m_stream.expires_after(std::chrono::seconds(m_shared.limits.stallSeconds));
    net::async_write(m_stream, net::buffer(m_chunk.data(), count),
                     beast::bind_front_handler(&Session::OnChunkWritten, shared_from_this()));
  }

  void OnChunkWritten(beast::error_code ec, std::size_t written) {
    if (ec) return;
    m_position += written;
    WriteChunk();
  }

  void Finish() {
    if (m_keepAlive) return ReadRequest();
    beast::error_code ignored;
    m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
  }

  beast::tcp_stream m_stream;
  beast::flat_buffer m_buffer;
  Shared& m_shared;
  std::optional<http::request_parser<http::empty_body>> m_parser;
  std::optional<http::response<http::empty_body>> m_response;
  std::optional<http::response_serializer<http::empty_body>> m_serializer;
  Answer m_answer;
  bool m_keepAlive = false;
  uint64_t m_version = 0;
  uint64_t m_position = 0, m_end = 0;
  std::vector<uint8_t> m_chunk;
  std::atomic<bool> m_holdsPlace{true};
  std::atomic<bool> m_trusted{false};
};

void Shared::Register(const std::shared_ptr<Session>& session) {
  std::lock_guard<std::mutex> lock(untrustedLock);
  if (untrusted.size() > 2 * static_cast<size_t>(std::max(1, limits.connections)))
    untrusted.remove_if([](const std::weak_ptr<Session>& entry) {
      auto alive = entry.lock();
      return !alive || alive->Trusted();
    });
  untrusted.push_back(session);
}

bool Shared::EvictOneUntrusted() {
  std::lock_guard<std::mutex> lock(untrustedLock);
  while (!untrusted.empty()) {
    std::shared_ptr<Session> oldest = untrusted.front().lock();
    untrusted.pop_front();
    if (oldest && !oldest->Trusted()) {
      oldest->Evict();
      return true;
    }
  }
  return false;
}

TcpPeerEnd EndOf(const tcp::endpoint& endpoint) {
  TcpPeerEnd end;
  net::ip::address_v6 address = endpoint.address().is_v4()
                                    ? net::ip::make_address_v6(net::ip::v4_mapped, endpoint.address().to_v4())
                                    : endpoint.address().to_v6();
  auto bytes = address.to_bytes();
  std::copy(bytes.begin(), bytes.end(), end.address);
  end.port = endpoint.port();
  return end;
}

// Whether an accepted connection may be served at all: listening on loopback, only when its
// other end belongs to the user this server runs as.
bool MayServe(const Shared& shared, const tcp::socket& socket) {
  if (!shared.serverUserOnly) return true;
  beast::error_code localError, peerError;
  tcp::endpoint local = socket.local_endpoint(localError), peer = socket.remote_endpoint(peerError);
  if (localError || peerError) return false;
  return PeerIsServingUser(EndOf(local), EndOf(peer));
}

}  // namespace

struct CHttpServer::State {
  Shared shared;
  net::io_context context;  // after shared: sessions it still holds are freed before shared goes
  tcp::acceptor acceptor{context};
  net::steady_timer retry{context};
  std::vector<std::thread> threads;
  uint16_t port = 0;

  void Accept() {
    acceptor.async_accept(net::make_strand(context), [this](beast::error_code ec, tcp::socket socket) {
      if (ec == net::error::operation_aborted) return;
      if (ec) return RetryLater();  // out of descriptors, say: try again shortly rather than spin
      if (MayServe(shared, socket) &&
          (shared.connections.load() < shared.limits.connections || shared.EvictOneUntrusted())) {
        shared.TakePlace();
        auto session = std::make_shared<Session>(std::move(socket), shared);
        shared.Register(session);
        session->Start();
      } else {
        beast::error_code ignored;
        socket.close(ignored);
      }
      ++shared.accepted;  // after the connection has its place: a test that waits for it sees it
      Accept();
    });
  }

  void RetryLater() {
    retry.expires_after(std::chrono::milliseconds(100));
    retry.async_wait([this](beast::error_code ec) {
      if (!ec) Accept();
    });
  }

  int Listen(const std::string& address, uint16_t port, std::string* error) {
    beast::error_code ec;
    tcp::endpoint endpoint(net::ip::make_address(address, ec), port);
    if (!ec) acceptor.open(endpoint.protocol(), ec);
#ifndef _WIN32
    // On Windows this option would let another program take the same port.
    if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
#endif
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) *error = ec.message();
    return ec ? 0 : 1;
  }
};

CHttpServer::CHttpServer() = default;
CHttpServer::~CHttpServer() { Stop(); }

int CHttpServer::Start(const ServedSite& site, const std::string& address, uint16_t port, IServedBytes& bytes,
                       const ServerLimits& limits, std::string* error) {
  Stop();
  m_state = std::make_unique<State>();
  State& state = *m_state;
  state.shared.bytes = &bytes;
  state.shared.limits = limits;
  if (!state.Listen(address, port, error)) {
    m_state.reset();
    return 0;
  }
  tcp::endpoint bound = state.acceptor.local_endpoint();
  net::ip::address ip = bound.address();
  auto served = std::make_shared<ServedSite>(site);
  served->port = bound.port();
  served->hostNames.push_back(ip.is_v6() ? "[" + ip.to_string() + "]" : ip.to_string());
  served->anyAddressHost = ip.is_unspecified();
  state.shared.SetSite(served);
  state.shared.serverUserOnly = limits.serverUserOnlyOnLoopback && ip.is_loopback();
  state.port = bound.port();
  state.Accept();
  unsigned count = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
  for (unsigned i = 0; i < count; ++i)
    state.threads.emplace_back([&state] {
      for (;;) {
        try {
          state.context.run();
          return;
        } catch (const std::exception&) {
          // A handler failed (out of memory): its connection is gone; the others go on.
        }
      }
    });
  return 1;
}

uint16_t CHttpServer::Port() const { return m_state ? m_state->port : 0; }
uint64_t CHttpServer::AcceptedConnections() const { return m_state ? m_state->shared.accepted.load() : 0; }
int CHttpServer::OpenConnections() const { return m_state ? m_state->shared.connections.load() : 0; }
int CHttpServer::PeakConnections() const { return m_state ? m_state->shared.peak.load() : 0; }

void CHttpServer::Stop() {
  if (!m_state) return;
  m_state->context.stop();
  for (auto& thread : m_state->threads) thread.join();
  m_state.reset();
}
