#pragma once
// Which code CRijndael::EncryptBlocks and DecryptBlocks run for 16-byte blocks.
//
// The choice is made once, at the first block call: the widest AES instructions the processor
// has, or the generic engine when it has none or when the environment variable
// ZELVOR_GENERIC_AES is 1. Blocks of 24 and 32 bytes always take the generic engine.
// The AES-instruction paths take the same time whatever the key and data; the generic engine's
// table lookups do not (see rijndael.h).
#include "crypto/cpu_features.h"

enum class BulkPath { kGeneric, kAesNi, kVaes };

BulkPath ActiveBulkPath();
const char* BulkPathName(BulkPath path);  // "generic", "aesni" or "vaes"

// The rule behind the first choice: genericSetting is ZELVOR_GENERIC_AES's value, null when unset.
BulkPath ChooseBulkPath(const char* genericSetting, const CpuFeatures& cpu);

// For tests and benchmarks. SelectBulkPath returns false, changing nothing, when the processor
// lacks the path; ForceGenericBulkPath(true) takes the generic engine, false the first choice.
bool SelectBulkPath(BulkPath path);
void ForceGenericBulkPath(bool generic);
