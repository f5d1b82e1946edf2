#pragma once
// What the processor offers the cipher, asked once through CPUID (x86 only; elsewhere nothing).

struct CpuFeatures {
  bool aes = false;      // AES instructions on 128-bit registers (AES-NI)
  bool vaes256 = false;  // the same on 256-bit registers (VAES with AVX2), saved by the system
};

// The features of the processor this program runs on, detected at the first call.
const CpuFeatures& ProcessorFeatures();
