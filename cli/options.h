#pragma once
// zlv's command line as a plain record: parsed from the arguments alone, with no effect on the
// system, so that anything may be fed to it.
#include <cstdint>
#include <string>
#include <vector>

#include "crypto/container_v2_layout.h"

enum class ZlvCommand { kNone, kEncrypt, kDecrypt, kPasswd, kInfo, kCheck, kCat, kMount, kServe, kPlay, kConvert };

struct ZlvOptions {
  ZlvCommand command = ZlvCommand::kNone;
  std::vector<std::u16string> files;
  std::u16string outputFolder;     // empty: each output beside its input
  std::u16string passwordFile;     // empty: ask on the terminal; "-": standard input
  std::u16string newPasswordFile;  // passwd and convert
  uint32_t codePage = 0;           // 0: the system's ANSI code page
  bool overwrite = false;          // answer Yes to "file exists, overwrite?"
  bool keepBoth = false;           // answer No: the output gets a numbered name
  bool quiet = false;
  uint64_t offset = 0;             // cat: first plain byte
  uint64_t length = UINT64_MAX;    // cat: bytes at most; UINT64_MAX: to the end
  bool background = false;         // mount: detach once mounted
  std::u16string mountPoint;       // mount: -o, else the last word
  uint16_t port = 0;               // serve, play: 0 for a free one
  std::u16string listen;           // serve: ADDR[:PORT]; empty: 127.0.0.1
  std::u16string player;           // play: the player's command; empty: ZLV_PLAYER, else found
  bool json = false;               // info only
  uint32_t format = 0;             // encrypt: 1 or 2, 0 when not given (format 1); convert: needed
  bool costGiven = false;          // --cost: encrypt --format 2, passwd of a format-2 container
  Argon2Cost cost = kV2DefaultCost;
  bool help = false;
  bool version = false;
};

// Parses the arguments that follow the program name. Options may stand anywhere; "--" ends
// them. On failure returns false with a one-line reason in *error; *options is then partly
// filled. --help and --version succeed without a command.
bool ParseOptions(const std::vector<std::u16string>& args, ZlvOptions* options, std::u16string* error);
