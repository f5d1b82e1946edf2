/*
 * Turns the text of the kernel's socket tables into rows and searches rows for the owner of one
 * connection. ParseProcNetTcp splits each line into fields and has ParseEnd bring both addresses
 * to the same 16-byte form, so that rows from the IPv4 and IPv6 tables compare alike.
 * FindConnectionOwner works on rows from any source.
 */
#include "serve/tcp_peer.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

bool TcpPeerEnd::operator==(const TcpPeerEnd& other) const {
  return port == other.port && std::memcmp(address, other.address, sizeof(address)) == 0;
}

bool FindConnectionOwner(const std::vector<TcpTableRow>& rows, const TcpPeerEnd& peer, const TcpPeerEnd& ours,
                         uint64_t* owner) {
  for (const auto& row : rows) {
    // With both ends on this machine the table can hold two rows for the connection. Ours has the
    // ends the other way round, so swapping peer and ours here would find this process's own
    // socket.
    if (!row.connected || !(row.local == peer) || !(row.remote == ours)) continue;
    *owner = row.owner;
    return true;
  }
  return false;
}

namespace {

bool ParseHexWord(const std::string& text, uint32_t* word) {
  if (text.size() != 8) return false;
  char* end = nullptr;
  unsigned long value = std::strtoul(text.c_str(), &end, 16);
  if (*end != '\0') return false;
  *word = static_cast<uint32_t>(value);
  return true;
}

// "0100007F:1F90" (IPv4) or 32 hex digits and a port (IPv6).
bool ParseEnd(const std::string& text, bool v6, TcpPeerEnd* end) {
  size_t colon = text.find(':');
  size_t digits = v6 ? 32 : 8;
  // The 5 is the colon and four port digits.
  if (colon != digits || text.size() != digits + 5) return false;
  uint32_t words[4];
  for (size_t i = 0; i < digits / 8; ++i)
    if (!ParseHexWord(text.substr(i * 8, 8), &words[i])) return false;
  if (v6) {
    // The words are copied as they lie in memory: on a little-endian machine 0100007F becomes the
    // bytes 7F 00 00 01, which is 127.0.0.1. The port is a plain number and needs no swap: 1F90 is
    // 8080.
    std::memcpy(end->address, words, 16);
  } else {
    std::memset(end->address, 0, 10);
    end->address[10] = end->address[11] = 0xff;
    std::memcpy(end->address + 12, words, 4);
  }
  char* stop = nullptr;
  unsigned long port = std::strtoul(text.c_str() + colon + 1, &stop, 16);
  if (*stop != '\0' || port > 0xffff) return false;
  end->port = static_cast<uint16_t>(port);
  return true;
}

}  // namespace

// Each line: "sl: local remote state queues timer retransmits uid ...".
void ParseProcNetTcp(const std::string& text, bool v6, std::vector<TcpTableRow>* rows) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid;
    if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid)) continue;
    TcpTableRow row;
    // The table's heading line is dropped here, as its first field "sl" has no colon.
    if (slot.empty() || slot.back() != ':' || !ParseEnd(local, v6, &row.local) || !ParseEnd(remote, v6, &row.remote))
      continue;
    char* stop = nullptr;
    row.owner = std::strtoull(uid.c_str(), &stop, 10);
    if (uid.empty() || *stop != '\0') continue;
    row.connected = state != "06";  // TCP_TIME_WAIT
    rows->push_back(row);
  }
}
