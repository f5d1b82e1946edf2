#pragma once
// zlv serve's --listen ADDR[:PORT]: an IPv4 address, an IPv6 address (in brackets when a port
// follows), or localhost; and whether an address reaches only this machine.
#include <cstdint>
#include <string>

struct ListenAddress {
  std::string host = "127.0.0.1";  // an IP literal, IPv6 without brackets
  uint16_t port = 0;               // 0: none given
};

// False for anything but an address with an optional port from 1 to 65535.
bool ParseListenAddress(const std::string& text, ListenAddress* address);
// 127.0.0.0/8 and ::1.
bool IsLoopback(const std::string& host);
// 0.0.0.0 and ::, every address of this machine.
bool IsAnyAddress(const std::string& host);
// The address as it stands in a URL: IPv6 in brackets.
std::string UrlHost(const std::string& host);
