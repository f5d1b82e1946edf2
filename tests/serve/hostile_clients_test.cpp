// zlv serve's session loop against hostile clients on 127.0.0.1: a bounded flood of idle, slow and
// half-closed connections, more idle connections than the limit, and one connection with
// thousands of pipelined requests. The server must stay alive, keep its memory flat, never hold
// more connections than its limit, and close every connection within its time-outs.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "serve/http_server.h"

namespace {

constexpr char kToken[] = "0123456789abcdef0123456789abcdef";
constexpr uint64_t kBigSize = uint64_t(1) << 40;  // far more than loopback carries in the test's time

// A file of kBigSize bytes that exists only as a formula, so the test holds none of it.
class CPatternBytes : public IServedBytes {
 public:
  int Read(size_t, uint64_t, uint64_t offset, void* buffer, uint32_t count) override {
    auto* bytes = static_cast<uint8_t*>(buffer);
    for (uint32_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>((offset + i) * 7 >> 3);
    return 1;
  }
  uint32_t BlockSize(size_t) const override { return 16; }
};

// AddressSanitizer keeps freed memory in quarantine and ThreadSanitizer keeps shadow memory of its
// own, so under them the resident size says nothing about the server's own use.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kResidentSizeIsOurs = false;
#else
constexpr bool kResidentSizeIsOurs = true;
#endif

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

int Connect(uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void SendAll(int fd, const std::string& text) {
  for (size_t sent = 0; sent < text.size();) {
    ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

std::string Request(uint16_t port, const std::string& name, const std::string& extra = "") {
  return "GET /" + std::string(kToken) + "/" + name + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\n" + extra + "\r\n";
}

// Reads and drops what the server sends until it closes (end of stream or reset), or the
// deadline passes. True when it closed.
bool ClosedBy(int fd, std::chrono::steady_clock::time_point deadline, std::string* kept = nullptr) {
  char buffer[65536];
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd entry = {fd, POLLIN, 0};
    if (poll(&entry, 1, 200) <= 0) continue;
    ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
    if (n <= 0) return true;
    if (kept) kept->append(buffer, static_cast<size_t>(n));
  }
  return false;
}

constexpr int kConnectionLimit = 8;

class HostileClients : public ::testing::Test {
 protected:
  void SetUp() override { StartServer(2); }

  void StartServer(int headSeconds) {
    m_server.Stop();
    ServedSite site;
    site.token = kToken;
    site.files = {{"big", kBigSize, "video/mp4", "\"1\"", "Thu, 01 Jan 1970 00:00:00 GMT"}};
    ServerLimits limits;
    limits.connections = kConnectionLimit;
    limits.headSeconds = headSeconds;
    limits.idleSeconds = 600;  // only connections that presented the token wait this long
    limits.stallSeconds = 2;
    std::string error;
    ASSERT_TRUE(m_server.Start(site, "127.0.0.1", 0, m_bytes, limits, &error)) << error;
    m_port = m_server.Port();
  }

  // One ranged request on a fresh connection gets the right bytes.
  void ExpectServing() {
    int fd = Connect(m_port);
    ASSERT_GE(fd, 0) << "the server no longer accepts";
    SendAll(fd, Request(m_port, "big", "Range: bytes=1000-1015\r\nConnection: close\r\n"));
    std::string answer;
    EXPECT_TRUE(ClosedBy(fd, std::chrono::steady_clock::now() + std::chrono::seconds(30), &answer))
        << "no end of a closing answer within 30 s";
    close(fd);
    std::string expected(16, '\0');
    m_bytes.Read(0, 0, 1000, &expected[0], 16);
    ASSERT_EQ(answer.rfind("HTTP/1.1 206", 0), 0u) << answer.substr(0, 200);
    EXPECT_EQ(answer.substr(answer.size() - 16), expected);
  }

  CPatternBytes m_bytes;
  CHttpServer m_server;
  uint16_t m_port = 0;
};

TEST_F(HostileClients, FloodOfIdleSlowAndHalfClosedConnectionsEndsClosed) {
  long before = ResidentKiB();
  std::vector<int> clients;
  for (int i = 0; i < 300; ++i) {
    int fd = Connect(m_port);
    ASSERT_GE(fd, 0) << "connection " << i << " was not even accepted by the system";
    clients.push_back(fd);
    std::string request = Request(m_port, "big");
    if (i % 3 == 1) SendAll(fd, request.substr(0, 20));  // a slow sender that never finishes
    if (i % 3 == 2) {                                   // asks for 1 TiB, then neither reads nor sends
      SendAll(fd, request);
      shutdown(fd, SHUT_WR);
    }
  }
  // Memory is measured once the server has taken every connection from the system's queue.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (m_server.AcceptedConnections() < clients.size() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  long during = ResidentKiB();
  EXPECT_EQ(m_server.AcceptedConnections(), clients.size()) << "connections the server never took, after 90 s";
  // Reading would let a stalled answer go on: read only once the server has closed them all.
  // Each then yields what its buffers held, and its end.
  while (m_server.OpenConnections() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_LE(m_server.PeakConnections(), kConnectionLimit) << "connections open at once, at the most";
  EXPECT_EQ(m_server.OpenConnections(), 0) << "connections the server had not closed after 90 s";
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int open = 0;
  for (int fd : clients) {
    if (!ClosedBy(fd, deadline)) ++open;
    close(fd);
  }
  EXPECT_EQ(open, 0) << "connections the client still saw open 30 s later";
  if (kResidentSizeIsOurs) {
    EXPECT_LT(during - before, 64 * 1024) << "resident KiB before " << before << ", during the flood " << during;
  }
  ExpectServing();
}

// Idle connections beyond the limit close the oldest ones that never presented the token, long
// before their head deadline, and never one that did.
TEST_F(HostileClients, AtTheLimitTheOldestConnectionsWithoutTheTokenAreClosed) {
  StartServer(600);
  int trusted = Connect(m_port);
  ASSERT_GE(trusted, 0);
  SendAll(trusted, Request(m_port, "big", "Range: bytes=0-0\r\n"));
  std::string first;
  char buffer[4096];
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (first.find("\r\n\r\n") == std::string::npos || first.size() < first.find("\r\n\r\n") + 5) {
    pollfd entry = {trusted, POLLIN, 0};
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no answer to the first request in 60 s: " << first;
    if (poll(&entry, 1, 200) <= 0) continue;
    ssize_t n = recv(trusted, buffer, sizeof(buffer), 0);
    ASSERT_GT(n, 0) << "the connection that presented the token was closed";
    first.append(buffer, static_cast<size_t>(n));
  }
  // With the trusted one, the first kConnectionLimit - 1 idle ones fill the limit; each later one
  // closes the oldest idle one.
  std::vector<int> idle;
  for (int i = 0; i < 2 * kConnectionLimit - 1; ++i) {
    int fd = Connect(m_port);
    ASSERT_GE(fd, 0) << "connection " << i << " was not even accepted by the system";
    SendAll(fd, "G");
    idle.push_back(fd);
  }
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (int i = 0; i < kConnectionLimit; ++i)
    EXPECT_TRUE(ClosedBy(idle[i], deadline)) << "idle connection " << i << " still open 60 s after the later ones came";
  while (m_server.AcceptedConnections() < idle.size() + 1 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(m_server.OpenConnections(), kConnectionLimit);
  EXPECT_LE(m_server.PeakConnections(), kConnectionLimit) << "connections open at once, at the most";
  ExpectServing();  // closes one more idle connection for itself
  SendAll(trusted, Request(m_port, "big", "Range: bytes=1000-1015\r\nConnection: close\r\n"));
  std::string second;
  EXPECT_TRUE(ClosedBy(trusted, std::chrono::steady_clock::now() + std::chrono::seconds(30), &second));
  EXPECT_EQ(second.rfind("HTTP/1.1 206", 0), 0u) << "the connection that presented the token: " << second.substr(0, 200);
  for (int fd : idle) close(fd);
  close(trusted);
}

// A connection that has not presented the token has the head deadline (2 s here), not the
// 600 s a connection that has may idle between requests.
TEST_F(HostileClients, WithoutTheTokenARequestHeadMustComeWithinItsDeadline) {
  int idle = Connect(m_port), slow = Connect(m_port);
  ASSERT_GE(idle, 0);
  ASSERT_GE(slow, 0);
  SendAll(slow, Request(m_port, "big").substr(0, 20));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  EXPECT_TRUE(ClosedBy(idle, deadline)) << "a connection that sent nothing was open 60 s later";
  EXPECT_TRUE(ClosedBy(slow, deadline)) << "a connection that sent part of a head was open 60 s later";
  close(idle);
  close(slow);
}

TEST_F(HostileClients, ThousandsOfPipelinedRequestsOnOneConnection) {
  int fd = Connect(m_port);
  ASSERT_GE(fd, 0);
  std::string request = Request(m_port, "big", "Range: bytes=5-9\r\n");
  constexpr int kRequests = 3000;
  long before = ResidentKiB();
  std::thread sender([&] {
    for (int i = 0; i + 1 < kRequests; ++i) SendAll(fd, request);
    SendAll(fd, Request(m_port, "big", "Range: bytes=5-9\r\nConnection: close\r\n"));
  });
  std::string answers;
  bool closed = ClosedBy(fd, std::chrono::steady_clock::now() + std::chrono::seconds(120), &answers);
  sender.join();
  close(fd);
  EXPECT_TRUE(closed) << "the connection was not closed after its last request";
  size_t count = 0;
  for (size_t at = answers.find("HTTP/1.1 206"); at != std::string::npos; at = answers.find("HTTP/1.1 206", at + 1))
    ++count;
  EXPECT_EQ(count, static_cast<size_t>(kRequests));
  if (kResidentSizeIsOurs) {
    EXPECT_LT(ResidentKiB() - before, 16 * 1024);
  }
  ExpectServing();
}

TEST_F(HostileClients, NothingIsServedOnceStopped) {
  int idle = Connect(m_port);
  ASSERT_GE(idle, 0);
  m_server.Stop();
  EXPECT_TRUE(ClosedBy(idle, std::chrono::steady_clock::now() + std::chrono::seconds(10)))
      << "a connection outlived Stop";
  close(idle);
  int late = Connect(m_port);
  EXPECT_LT(late, 0) << "something still accepts on the port after Stop";
  if (late >= 0) close(late);
}

}  // namespace
