/*
 * Fetches one link over WinHTTP, with a new request for each call on a shared connection. The
 * constructor splits the link and opens the session and connection once; Fetch then opens, sends,
 * reads and closes a request on them. A failed step in the constructor leaves m_connection null,
 * and Fetch then returns false with an empty answer.
 */
#include "tests/win32/http_fetch.h"

#include <cwchar>

namespace {

// The size passed in counts bytes, not characters. A header that is missing, or too long for 256
// units with its NUL, comes back empty.
std::wstring Header(HINTERNET request, DWORD which) {
  wchar_t text[256] = {};
  DWORD size = sizeof(text);
  if (!WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, text, &size, WINHTTP_NO_HEADER_INDEX))
    return L"";
  return text;
}

}  // namespace

CHttpLink::CHttpLink(const std::wstring& link) {
  URL_COMPONENTS parts = {};
  parts.dwStructSize = sizeof(parts);
  wchar_t host[256] = {}, path[2048] = {};
  parts.lpszHostName = host;
  parts.dwHostNameLength = 256;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = 2048;
  if (!WinHttpCrackUrl(link.c_str(), 0, 0, &parts)) return;
  m_path = path;
  m_session = WinHttpOpen(L"zelvor test", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                          WINHTTP_NO_PROXY_BYPASS, 0);
  if (m_session) m_connection = WinHttpConnect(m_session, host, parts.nPort, 0);
}

CHttpLink::~CHttpLink() {
  if (m_connection) WinHttpCloseHandle(m_connection);
  if (m_session) WinHttpCloseHandle(m_session);
}

bool CHttpLink::Fetch(const wchar_t* verb, const std::wstring& headers, HttpAnswer* answer) {
  *answer = HttpAnswer();
  if (!m_connection) return false;
  HINTERNET request = WinHttpOpenRequest(m_connection, verb, m_path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                         WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_ESCAPE_DISABLE);
  if (!request) return false;
  // With headers given, the length -1 makes WinHTTP measure the NUL-terminated string itself.
  bool ok = WinHttpSendRequest(request, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                               headers.empty() ? 0 : static_cast<DWORD>(-1L), WINHTTP_NO_REQUEST_DATA, 0, 0, 0) &&
            WinHttpReceiveResponse(request, nullptr);
  // Here ok means that a response arrived, whatever its status: a 404 still counts as true.
  if (ok) {
    DWORD size = sizeof(answer->status);
    WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                        &answer->status, &size, WINHTTP_NO_HEADER_INDEX);
    answer->contentLength = Header(request, WINHTTP_QUERY_CONTENT_LENGTH);
    answer->etag = Header(request, WINHTTP_QUERY_ETAG);
    char buffer[65536];
    DWORD read = 0;
    while (wcscmp(verb, L"HEAD") != 0 && WinHttpReadData(request, buffer, sizeof(buffer), &read) && read > 0)
      answer->body.append(buffer, read);
  }
  WinHttpCloseHandle(request);
  return ok;
}
