#pragma once
// Fetching one link over WinHTTP, as a player does: for the stand-in player and the zelvor.exe
// play tests, which read what the program serves.
#include <windows.h>
#include <winhttp.h>

#include <string>

struct HttpAnswer {
  DWORD status = 0;
  std::string body;  // empty for HEAD
  std::wstring contentLength;
  std::wstring etag;
};

// One connection to the link's host, for any number of requests of the link's path.
class CHttpLink {
 public:
  explicit CHttpLink(const std::wstring& link);
  ~CHttpLink();
  CHttpLink(const CHttpLink&) = delete;
  CHttpLink& operator=(const CHttpLink&) = delete;
  bool connected() const { return m_connection != nullptr; }

  // verb "GET" or "HEAD"; headers such as L"Range: bytes=0-9", or empty. False when no answer came.
  bool Fetch(const wchar_t* verb, const std::wstring& headers, HttpAnswer* answer);

 private:
  HINTERNET m_session = nullptr;
  HINTERNET m_connection = nullptr;
  std::wstring m_path;
};
