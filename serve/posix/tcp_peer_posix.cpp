// Linux: the kernel's tables of TCP sockets name each socket's owner by user ID.
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "serve/tcp_peer.h"

namespace {

void ReadTable(const char* path, bool v6, std::vector<TcpTableRow>* rows) {
  std::ifstream file(path);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ParseProcNetTcp(text, v6, rows);
}

}  // namespace

bool PeerIsServingUser(const TcpPeerEnd& ours, const TcpPeerEnd& peer) {
  std::vector<TcpTableRow> rows;
  ReadTable("/proc/net/tcp", false, &rows);
  ReadTable("/proc/net/tcp6", true, &rows);
  uint64_t owner = 0;
  return FindConnectionOwner(rows, peer, ours, &owner) && owner == static_cast<uint64_t>(geteuid());
}
