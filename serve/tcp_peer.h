#pragma once
// Who holds the other end of a TCP connection made on this machine. The system's table of
// connections gives each socket's owner; finding the other end's row in it is decided here,
// portably. Reading the table is each system's own (serve/posix/, serve/win32/).
#include <cstdint>
#include <string>
#include <vector>

// An address and port; IPv4 as its IPv4-mapped IPv6 form (::ffff:a.b.c.d).
struct TcpPeerEnd {
  uint8_t address[16] = {};
  uint16_t port = 0;
  bool operator==(const TcpPeerEnd& other) const;
};

struct TcpTableRow {
  TcpPeerEnd local, remote;
  uint64_t owner = 0;  // a user ID (Linux) or a process ID (Windows)
  bool connected = true;  // false for a socket that only waits out its close (TIME_WAIT)
};

// The owner of the connected row whose local end is peer and whose remote end is ours: the
// socket the other process holds. False when no row is.
bool FindConnectionOwner(const std::vector<TcpTableRow>& rows, const TcpPeerEnd& peer, const TcpPeerEnd& ours,
                         uint64_t* owner);

// Appends the rows of Linux's /proc/net/tcp (v6 false) or /proc/net/tcp6 text, owned by the uid
// column. Addresses there are the kernel's 32-bit words in hexadecimal, in this machine's byte
// order. Lines that do not parse are skipped.
void ParseProcNetTcp(const std::string& text, bool v6, std::vector<TcpTableRow>* rows);

// Whether the process at peer, on this machine, connected to ours runs as the same user as this
// process. False when that cannot be told.
bool PeerIsServingUser(const TcpPeerEnd& ours, const TcpPeerEnd& peer);
