// Finding the owner of a connection's other end in the system's table of TCP sockets.
#include "serve/tcp_peer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The end as the kernel's table prints it on this machine: each 32-bit word in its own byte order.
TcpPeerEnd V4(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t port) {
  TcpPeerEnd end;
  end.address[10] = end.address[11] = 0xff;
  end.address[12] = a, end.address[13] = b, end.address[14] = c, end.address[15] = d;
  end.port = port;
  return end;
}

TcpPeerEnd Loopback6(uint16_t port) {
  TcpPeerEnd end;
  end.address[15] = 1;
  end.port = port;
  return end;
}

// The form these hex words take on a little-endian machine, which is where the tests run.
bool LittleEndian() {
  uint32_t one = 1;
  unsigned char first;
  std::memcpy(&first, &one, 1);
  return first == 1;
}

// The server listens on 127.0.0.1:8080 (0x1F90); connections to it from ports 0xA000 (uid 1000),
// 0xA001 (uid 0), and one in TIME_WAIT from 0xA002. Its own accepted sockets are rows too.
constexpr char kTcp[] =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 230 1\n"
    "   1: 0100007F:A000 0100007F:1F90 01 00000000:00000000 00:00000000 00000000  1000        0 231 1\n"
    "   2: 0100007F:1F90 0100007F:A000 01 00000000:00000000 00:00000000 00000000  1000        0 232 1\n"
    "   3: 0100007F:A001 0100007F:1F90 01 00000000:00000000 00:00000000 00000000     0        0 233 1\n"
    "   4: 0100007F:1F90 0100007F:A001 01 00000000:00000000 00:00000000 00000000  1000        0 234 1\n"
    "   5: 0100007F:A002 0100007F:1F90 06 00000000:00000000 03:00001542 00000000     0        0 0 3\n"
    "   6: garbage\n";
// An IPv6 client of [::1]:8080 (uid 65534), and an IPv4-mapped one (::ffff:127.0.0.1, uid 1000).
constexpr char kTcp6[] =
    "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
    "tm->when retrnsmt   uid  timeout inode\n"
    "   0: 00000000000000000000000001000000:B000 00000000000000000000000001000000:1F90 01 00000000:00000000 "
    "00:00000000 00000000 65534        0 240 1\n"
    "   1: 0000000000000000FFFF00000100007F:B001 0000000000000000FFFF00000100007F:1F90 01 00000000:00000000 "
    "00:00000000 00000000  1000        0 241 1\n";

TEST(TcpPeer, TheOtherEndsRowNamesItsOwner) {
  if (!LittleEndian()) GTEST_SKIP() << "the table text here is written as a little-endian kernel prints it";
  std::vector<TcpTableRow> rows;
  ParseProcNetTcp(kTcp, false, &rows);
  ParseProcNetTcp(kTcp6, true, &rows);
  EXPECT_EQ(rows.size(), 8u);
  TcpPeerEnd server = V4(127, 0, 0, 1, 0x1F90), server6 = Loopback6(0x1F90);
  const struct { const char* what; TcpPeerEnd peer, ours; bool found; uint64_t owner; } cases[] = {
      {"a client of the user", V4(127, 0, 0, 1, 0xA000), server, true, 1000},
      {"a client of root, though our own row says 1000", V4(127, 0, 0, 1, 0xA001), server, true, 0},
      {"a closed connection", V4(127, 0, 0, 1, 0xA002), server, false, 0},
      {"an unknown port", V4(127, 0, 0, 1, 0xA003), server, false, 0},
      {"another server port", V4(127, 0, 0, 1, 0xA000), V4(127, 0, 0, 1, 0x1F91), false, 0},
      {"another address", V4(127, 0, 0, 2, 0xA000), server, false, 0},
      {"an IPv6 client", Loopback6(0xB000), server6, true, 65534},
      {"an IPv4-mapped client", V4(127, 0, 0, 1, 0xB001), server, true, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    uint64_t owner = 12345;
    EXPECT_EQ(FindConnectionOwner(rows, c.peer, c.ours, &owner), c.found);
    if (c.found) {
      EXPECT_EQ(owner, c.owner);
    }
  }
}

}  // namespace
