#pragma once
// The registry script of a self-registering COM server, in the registrar grammar such servers
// are written in, read into a tree of keys. Example:
//
//   HKCR
//   {
//     NoRemove CLSID
//     {
//       ForceRemove {1D844D3C-5998-4705-85D4-B5DED2AADEA5} = s 'Thing Class'
//       {
//         InprocServer32 = s '%MODULE%'
//         {
//           val ThreadingModel = s 'both'
//         }
//       }
//     }
//   }
//
// Words are separated by white space ("=" too); a word in single quotes may hold spaces and
// writes a quote as two. Roots: HKCR, HKCU, HKLM, HKU and their HKEY_ names. Before a key:
// NoRemove (never deleted on unregistration), ForceRemove (deleted with its subkeys and made
// afresh on registration), Delete (deleted on registration, nothing more). Values: s (string),
// e (expandable string), d (32-bit number, decimal or 0x hex); "val Name = ..." is a named
// value. %NAME% in a word is replaced by the value the caller gives for NAME, after the quotes
// are read, so a value holding a quote cannot change the script; %% is one percent sign.
//
// Portable: apply_registry_script.h applies it to any CRegistryEditor; com/win32/registrar.h
// runs a REGISTRY resource of a DLL against the system registry (any server of ours may).
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

enum class RegistryRoot { kClassesRoot, kCurrentUser, kLocalMachine, kUsers };

enum class RegistryKeyword { kNone, kNoRemove, kForceRemove, kDelete };

struct CRegistryValue {
  enum class Type { kString, kExpandString, kDword };
  Type type = Type::kString;
  std::u16string text;   // kString, kExpandString
  uint32_t number = 0;   // kDword

  bool operator==(const CRegistryValue& other) const {
    return type == other.type && (type == Type::kDword ? number == other.number : text == other.text);
  }
};

struct CRegistryScriptKey {
  std::u16string name;
  RegistryKeyword keyword = RegistryKeyword::kNone;
  bool hasDefault = false;
  CRegistryValue defaultValue;
  std::vector<std::pair<std::u16string, CRegistryValue>> namedValues;
  std::vector<CRegistryScriptKey> subkeys;
};

struct CRegistryScriptRoot {
  RegistryRoot root = RegistryRoot::kClassesRoot;
  std::vector<CRegistryScriptKey> keys;
};

using CRegistryScript = std::vector<CRegistryScriptRoot>;
using RegistryReplacements = std::map<std::u16string, std::u16string>;

// Reads text into script. On failure returns false and says why in error, with the line.
bool ParseRegistryScript(const std::u16string& text, const RegistryReplacements& replacements,
                         CRegistryScript* script, std::u16string* error);
