// Windows: the table of TCP connections names each socket's owning process; the user is the one
// that process's token names. Under Wine that table holds only Wine's own processes, while any
// program of the machine may connect; there, as on Linux, the kernel's tables of TCP sockets name
// each socket's user, which is then compared with the user this process runs as.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include "serve/tcp_peer.h"

namespace {

// The table of the address family's connections with their owning processes.
bool ReadTable(ULONG family, std::vector<unsigned char>* table) {
  DWORD size = 0;
  for (int attempt = 0; attempt < 8; ++attempt) {
    DWORD result = GetExtendedTcpTable(table->empty() ? nullptr : table->data(), &size, FALSE, family,
                                       TCP_TABLE_OWNER_PID_CONNECTIONS, 0);
    if (result == NO_ERROR) return true;
    if (result != ERROR_INSUFFICIENT_BUFFER) return false;
    table->assign(size + 4096, 0);
    size = static_cast<DWORD>(table->size());
  }
  return false;
}

TcpPeerEnd EndOf(const void* address, size_t bytes, DWORD port) {
  TcpPeerEnd end;
  if (bytes == 4) {
    end.address[10] = end.address[11] = 0xff;
    std::memcpy(end.address + 12, address, 4);
  } else {
    std::memcpy(end.address, address, 16);
  }
  end.port = ntohs(static_cast<u_short>(port));
  return end;
}

void AddRows(std::vector<TcpTableRow>* rows) {
  std::vector<unsigned char> table;
  if (ReadTable(AF_INET, &table)) {
    const auto* v4 = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(table.data());
    for (DWORD i = 0; i < v4->dwNumEntries; ++i) {
      const MIB_TCPROW_OWNER_PID& entry = v4->table[i];
      TcpTableRow row;
      row.local = EndOf(&entry.dwLocalAddr, 4, entry.dwLocalPort);
      row.remote = EndOf(&entry.dwRemoteAddr, 4, entry.dwRemotePort);
      row.owner = entry.dwOwningPid;
      row.connected = entry.dwState != MIB_TCP_STATE_TIME_WAIT;
      rows->push_back(row);
    }
  }
  table.clear();
  if (ReadTable(AF_INET6, &table)) {
    const auto* v6 = reinterpret_cast<const MIB_TCP6TABLE_OWNER_PID*>(table.data());
    for (DWORD i = 0; i < v6->dwNumEntries; ++i) {
      const MIB_TCP6ROW_OWNER_PID& entry = v6->table[i];
      TcpTableRow row;
      row.local = EndOf(entry.ucLocalAddr, 16, entry.dwLocalPort);
      row.remote = EndOf(entry.ucRemoteAddr, 16, entry.dwRemotePort);
      row.owner = entry.dwOwningPid;
      row.connected = entry.dwState != MIB_TCP_STATE_TIME_WAIT;
      rows->push_back(row);
    }
  }
}

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// The user SID of a process's token, as bytes.
bool ProcessUser(HANDLE process, std::vector<unsigned char>* sid) {
  HANDLE rawToken = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &rawToken)) return false;
  UniqueHandle token(rawToken);
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  if (size == 0) return false;
  std::vector<unsigned char> buffer(size);
  if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return false;
  PSID user = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  if (!IsValidSid(user)) return false;
  auto* first = static_cast<unsigned char*>(user);
  sid->assign(first, first + GetLengthSid(user));
  return true;
}

bool UnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// A file of the Unix side whole, through Wine's drive Z:, which is the Unix root.
bool ReadUnixFile(const wchar_t* path, std::string* text) {
  HANDLE raw = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (raw == INVALID_HANDLE_VALUE) return false;
  UniqueHandle file(raw);
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file.get(), buffer, sizeof(buffer), &got, nullptr) && got > 0) text->append(buffer, got);
  return true;
}

// The effective user ID of this process on the Unix side, from the second field of "Uid:".
bool UnixUser(uint64_t* uid) {
  std::string status;
  if (!ReadUnixFile(L"Z:\\proc\\self\\status", &status)) return false;
  size_t line = status.find("\nUid:");
  if (line == std::string::npos) return false;
  unsigned long long real = 0, effective = 0;
  if (std::sscanf(status.c_str() + line + 5, "%llu %llu", &real, &effective) != 2) return false;
  *uid = effective;
  return true;
}

bool UnixPeerIsServingUser(const TcpPeerEnd& ours, const TcpPeerEnd& peer) {
  std::vector<TcpTableRow> rows;
  std::string v4, v6;
  if (ReadUnixFile(L"Z:\\proc\\net\\tcp", &v4)) ParseProcNetTcp(v4, false, &rows);
  if (ReadUnixFile(L"Z:\\proc\\net\\tcp6", &v6)) ParseProcNetTcp(v6, true, &rows);
  uint64_t owner = 0, user = 0;
  return FindConnectionOwner(rows, peer, ours, &owner) && UnixUser(&user) && owner == user;
}

}  // namespace

bool PeerIsServingUser(const TcpPeerEnd& ours, const TcpPeerEnd& peer) {
  if (UnderWine()) return UnixPeerIsServingUser(ours, peer);
  std::vector<TcpTableRow> rows;
  AddRows(&rows);
  uint64_t pid = 0;
  if (!FindConnectionOwner(rows, peer, ours, &pid)) return false;
  UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
  if (!process) return false;
  std::vector<unsigned char> theirs, mine;
  return ProcessUser(process.get(), &theirs) && ProcessUser(GetCurrentProcess(), &mine) && theirs == mine;
}
