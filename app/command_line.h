#pragma once
// The command line of zelvor.exe, as the standard Windows split gives it: argument 0 is the
// program, argument 1 the verb ("encrypt", "decrypt", "modify", "install", "uninstall", "play",
// in any letter case), then for the first three and "play" the options "-path" folder, "-file" name, "-clip" and
// "-dest" folder, in any order and letter case. The Explorer extension starts the program with
// "<verb> -path <folder> -file <name>" or "<verb> -path <folder> -clip".
#include <string>
#include <vector>

#include "batch/zelvor_args.h"

class CClipboardReader;

enum class StartVerb { kNone, kEncrypt, kDecrypt, kModify, kInstall, kUninstall, kPlay };

// The verb of argument 1; kNone without one or for any other word.
StartVerb ReadStartVerb(const std::vector<std::u16string>& arguments);

// The request for a start with that verb: verb and mode for encrypt, decrypt and modify, then
// the options through ParseCommandLine. Install, uninstall and no verb leave args alone.
void FillStartRequest(StartVerb verb, const std::vector<std::u16string>& arguments, CClipboardReader& clipboard,
                      CZelvorArgs* args);

// Reads the options from argument 2 on into args: "-path" becomes sourceFolder and the folder of
// every listed name ("-file" first, then the clipboard's names), "-dest" the trimmed
// outputFolder. A repeated option keeps its last value, a value option that is the last
// argument gets an empty value, and the first argument that is no option ends the list. The
// clipboard is read only for "-clip". Nothing checks that the files exist.
void ParseCommandLine(const std::vector<std::u16string>& arguments, CClipboardReader& clipboard, CZelvorArgs* args);

// The containers of "play": the "-file" entry first (a full path as it is, else a name in the
// "-path" folder; nothing without one), then the clipboard's entries for "-clip", in order,
// without repeats.
std::vector<std::u16string> PlayContainerPaths(const std::vector<std::u16string>& arguments,
                                               CClipboardReader& clipboard);
