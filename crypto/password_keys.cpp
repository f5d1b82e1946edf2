// Password keys, data keys and the conversions between UTF-16 and the ANSI code page.
#include "crypto/password_keys.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "crypto/md5.h"
#include "platform/codepage.h"
#include "platform/random.h"

namespace {

// Units of a terminated UTF-16 string, terminator included.
int WideUnitsWithTerminator(const char16_t* text) {
  int length = 0;
  while (text[length] != 0) ++length;
  return length + 1;
}

int AnsiBytesWithTerminator(const char* text) {
  int length = 0;
  while (text[length] != 0) ++length;
  return length + 1;
}

}  // namespace

// A password whose ANSI form does not fit the 260-byte buffer (259 bytes and the terminator)
// is hashed in full from a heap buffer of the size it needs, never cut: two long passwords that
// differ only beyond byte 259 still give different keys, and a password that fits goes through
// the fixed buffer and gives the keys every container relies on.
// A conversion that fails outright (a code page this system cannot convert; the system's
// routines do not fail otherwise) would leave nothing to hash, and every password would get the
// empty password's keys. There is no way to report it, so the program stops instead.
void DerivePasswordKeys(const char16_t* password, uint8_t kek[16], uint8_t check[16]) {
  char fixed[kPasswordBufferSize];
  char* ansi = fixed;
  int size = kPasswordBufferSize;
  std::unique_ptr<char[]> large;
  int needed = WideToAnsi(password, nullptr, 0);
  if (needed <= 0) {
    std::fputs("zelvor: the password cannot be converted to the ANSI code page\n", stderr);
    std::abort();
  }
  if (needed > kPasswordBufferSize) {
    large.reset(new char[needed]);
    ansi = large.get();
    size = needed;
  }
  int written = WideToAnsi(password, ansi, size);  // the same conversion again: needed
  int n = written > 0 ? written - 1 : 0;

  MD5Context context;
  MD5Init(&context);
  MD5Update(&context, ansi, static_cast<size_t>(n));
  MD5Final(&context, kek);
  // MD5Final left the context initialised: this digest covers the 16 bytes of kek alone.
  MD5Update(&context, kek, 16);
  MD5Final(&context, check);

  SecureWipe(ansi, static_cast<size_t>(size));
  SecureWipe(&context, sizeof context);
}

// A data key must never be predictable, and FillRandom has no way to report a
// failure, so a failing random source ends the program rather than leave the buffer as it is.
void FillRandom(void* buffer, size_t length) {
  if (length != 0 && !platform::FillSecureRandom(buffer, length)) std::abort();
}

int WideToAnsi(const char16_t* text, char* buffer, int bufferSize) {
  int units = WideUnitsWithTerminator(text);
  int needed = platform::WideToCodePage(text, units, nullptr, 0);
  if (needed <= 0) return 0;  // conversion failed
  if (buffer == nullptr) return needed;
  if (bufferSize < needed) return -1;
  return platform::WideToCodePage(text, units, buffer, bufferSize);
}

int AnsiToWide(const char* bytes, char16_t* buffer, int bufferUnits) {
  int length = AnsiBytesWithTerminator(bytes);
  int needed = platform::CodePageToWide(bytes, length, nullptr, 0);
  if (needed <= 0) return 0;  // conversion failed
  if (buffer == nullptr) return needed;
  if (bufferUnits < needed) return -1;
  return platform::CodePageToWide(bytes, length, buffer, bufferUnits);
}

void SecureWipe(void* buffer, size_t length) {
  volatile uint8_t* bytes = static_cast<volatile uint8_t*>(buffer);
  for (size_t i = 0; i < length; ++i) bytes[i] = 0;
}
