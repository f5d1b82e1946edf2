#include "crypto/cpu_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

#if defined(__x86_64__) || defined(__i386__)
// CPUID leaf 1 and leaf 7 (sub-leaf 0) bits.
constexpr unsigned kLeaf1EdxSse2 = 1u << 26;
constexpr unsigned kLeaf1EcxAes = 1u << 25;
constexpr unsigned kLeaf1EcxOsxsave = 1u << 27;
constexpr unsigned kLeaf1EcxAvx = 1u << 28;
constexpr unsigned kLeaf7EbxAvx2 = 1u << 5;
constexpr unsigned kLeaf7EcxVaes = 1u << 9;
constexpr unsigned kXcr0SseAndAvxState = 0x6;

unsigned long long ReadXcr0() {
  unsigned eax, edx;
  __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
  return (static_cast<unsigned long long>(edx) << 32) | eax;
}

// 256-bit registers are usable only when the system saves them on a task switch (XCR0), which
// the AVX bits alone do not say.
CpuFeatures Detect() {
  CpuFeatures features;
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return features;
  features.aes = (ecx & kLeaf1EcxAes) && (edx & kLeaf1EdxSse2);
  bool avxSaved = (ecx & kLeaf1EcxOsxsave) && (ecx & kLeaf1EcxAvx) &&
                  (ReadXcr0() & kXcr0SseAndAvxState) == kXcr0SseAndAvxState;
  if (features.aes && avxSaved && __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) {
    features.vaes256 = (ebx & kLeaf7EbxAvx2) && (ecx & kLeaf7EcxVaes);
  }
  return features;
}
#else
CpuFeatures Detect() { return CpuFeatures(); }
#endif

}  // namespace

const CpuFeatures& ProcessorFeatures() {
  static const CpuFeatures features = Detect();
  return features;
}
