/*
 * Splits the text of a listen option into host and port by its brackets and colons, then checks
 * each by its characters. The host stays text throughout, and the questions asked of it later
 * (loopback, any address, URL form) are answered from that text without a lookup. They expect a
 * host as ParseListenAddress leaves it, with no brackets or port.
 */
#include "serve/listen_address.h"

#include <vector>

namespace {

bool ParsePort(const std::string& text, uint16_t* port) {
  // Five digits at most keep the sum within 99999, so value cannot overflow before the range
  // check.
  if (text.empty() || text.size() > 5) return false;
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  // 0 is refused because ListenAddress uses it for "no port given".
  if (value == 0 || value > 65535) return false;
  *port = static_cast<uint16_t>(value);
  return true;
}

bool IsIpv4(const std::string& text, std::vector<int>* parts = nullptr) {
  std::vector<int> numbers;
  size_t start = 0;
  for (;;) {
    size_t dot = text.find('.', start);
    std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    // Three digits at most also mean std::stoi cannot throw. An empty part catches "1..2.3" and a
    // trailing dot.
    if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos) return false;
    numbers.push_back(std::stoi(part));
    if (numbers.back() > 255) return false;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  if (numbers.size() != 4) return false;
  if (parts) *parts = numbers;
  return true;
}

// Hex digits and colons, with "::" at most once; the system's parser has the last word.
bool IsIpv6(const std::string& text) {
  if (text.size() < 2 || text.find(':') == std::string::npos) return false;
  if (text.find_first_not_of("0123456789abcdefABCDEF:.") != std::string::npos) return false;
  // The second search starts one character on, not two, so the overlapping pair in ":::" is
  // refused as well.
  size_t first = text.find("::");
  return first == std::string::npos || text.find("::", first + 1) == std::string::npos;
}

}  // namespace

bool ParseListenAddress(const std::string& text, ListenAddress* address) {
  std::string host = text, port;
  if (!text.empty() && text[0] == '[') {
    size_t close = text.find(']');
    if (close == std::string::npos) return false;
    host = text.substr(1, close - 1);
    std::string rest = text.substr(close + 1);
    if (!rest.empty() && (rest[0] != ':' || !ParsePort(rest.substr(1), &address->port))) return false;
    if (!IsIpv6(host)) return false;
    address->host = host;
    return true;
  }
  size_t colon = text.find(':');
  // Exactly one colon separates a host from its port, as in "localhost:8080". Two or more, as in
  // "::1", can only be a bare IPv6 address, so the whole text stays the host.
  if (colon != std::string::npos && text.find(':', colon + 1) == std::string::npos) {
    host = text.substr(0, colon);
    if (!ParsePort(text.substr(colon + 1), &address->port)) return false;
  }
  // Replaced before the checks, since host must end up as an IP literal.
  if (host == "localhost") host = "127.0.0.1";
  if (!IsIpv4(host) && !IsIpv6(host)) return false;
  address->host = host;
  return true;
}

bool IsLoopback(const std::string& host) {
  std::vector<int> parts;
  if (IsIpv4(host, &parts)) return parts[0] == 127;
  return host == "::1" || host == "0:0:0:0:0:0:0:1";
}

bool IsAnyAddress(const std::string& host) {
  return host == "0.0.0.0" || host == "::" || host == "0:0:0:0:0:0:0:0";
}

std::string UrlHost(const std::string& host) {
  return host.find(':') == std::string::npos ? host : "[" + host + "]";
}
