#pragma once
// The engine's known answers for the nine block and key sizes: key 00 01 02 ..., plaintext
// byte i = 0x11 * i mod 256. Computed once with the reference cipher of rijndael_test.cpp (and
// an independent Python model); they pin the container format, so every cipher path checks them.
struct KnownAnswer {
  int blockSize, keySize;
  const char* cipherHex;
};

inline constexpr KnownAnswer kKnownAnswers[] = {
    {16, 16, "862412197cf02ef6eb6e4868006a1434"},
    {16, 24, "dbef6d74c4a0b178a289d75ad2d28c3d"},
    {16, 32, "2b94620e196f973c5c246dd65c398e44"},
    {24, 16, "ffb322accf69d70e4bf3cf0349c7ca7af0f574101eeb9182"},
    {24, 24, "cce88764bf61a162c1ac5ed133742bdcf45a9b3d82861da9"},
    {24, 32, "a18aa8adf5983dc5a1be1ab8ea3e71f4788b876771ce9a7c"},
    {32, 16, "ea66b050403573480a1dadd4a610271d498d463f874304e1f5f601026f79556d"},
    {32, 24, "c47922a72839db9fd25a2f45133d7ec6cb0e3d66e853e043fb50f81bd7d46511"},
    {32, 32, "c5714d2ef7aadb8900e4aaced5d0c9efaf6d04a0b836ccf3164ff9dc1c3902f5"},
};
