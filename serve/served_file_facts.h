#pragma once
// What the headers of a served file say besides its size: the content type from the stored
// name's extension, Last-Modified and a strong entity tag from the container file.
#include <cstdint>
#include <string>

// The media type of the name's extension, "application/octet-stream" when unknown. Types a
// browser would run as a page (HTML, SVG, XML) are never given, whatever the stored name says.
std::string ContentTypeFor(const std::string& name);
// "Sun, 06 Nov 1994 08:49:37 GMT" for seconds since 1970-01-01 UTC.
std::string HttpDate(int64_t seconds);
// A strong entity tag, quotes included, that changes whenever the container file does: its
// size, its modification time and the bytes of its enciphered data key.
std::string EntityTag(uint64_t containerSize, int64_t modified, const uint8_t* encryptedKey, size_t keyBytes);
