#pragma once
// From a password to the key-encryption key and the check value; data keys; ANSI text.
#include <cstddef>
#include <cstdint>

constexpr int kPasswordBufferSize = 260;  // ANSI bytes of a password, terminator included

// kek = MD5(ANSI(password)), check = MD5(kek). The ANSI form is the system's ANSI code page.
void DerivePasswordKeys(const char16_t* password, uint8_t kek[16], uint8_t check[16]);
void FillRandom(void* buffer, size_t length);

// Terminated UTF-16 to ANSI. A null buffer returns the bytes needed, terminator included;
// otherwise -1 when bufferSize is smaller than that, else the bytes written with terminator.
int WideToAnsi(const char16_t* text, char* buffer, int bufferSize);
// Terminated ANSI to UTF-16, counted in UTF-16 units, with the same rules.
int AnsiToWide(const char* bytes, char16_t* buffer, int bufferUnits);

// Overwrites memory in a way the compiler does not remove.
void SecureWipe(void* buffer, size_t length);
