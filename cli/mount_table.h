#pragma once
// What zlv mount shows: one read-only file per container, named after its stored name and read
// through a container reader. Built and tested without any file system; cli/posix/mount_fuse.cpp
// serves it through FUSE 3.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/messages.h"
#include "crypto/container_reader.h"

struct MountedFile {
  std::string name;  // UTF-8, one path component
  std::u16string container;
  std::unique_ptr<CContainerReader> reader;  // unlocked
};

class CMountTable {
 public:
  // leftOut is what the command says of a container it leaves out (zlv mount: "not mounted").
  explicit CMountTable(Message leftOut) : m_leftOut(leftOut) {}

  // Opens each container and unlocks it with password. A container that does not open is left
  // out with a message; one that password does not unlock is asked for on a terminal, as
  // zlv decrypt asks, and left out with a message where nobody can be asked or the answer is
  // skip. False when the user cancelled at a prompt or pressed Ctrl+C.
  bool Build(const std::vector<std::u16string>& containers, const std::u16string& password, CConsole& console);

  const std::vector<MountedFile>& Files() const { return m_files; }
  const MountedFile* Find(const std::string& name) const;

 private:
  enum class Asked { kUnlocked, kLeftOut, kCancelled };
  Asked AskOwnPassword(const std::u16string& path, CContainerReader& reader, CConsole& console);
  void Add(const std::u16string& path, std::unique_ptr<CContainerReader> reader);
  bool Taken(const std::string& name) const;

  Message m_leftOut;
  std::vector<MountedFile> m_files;
};

// The name a container shows under: its stored name made safe as decryption output names are
// (falling back on the container's own name), then numbered "a(1).avi" while taken is true of it.
// A name that fitting to a Linux name's length cuts to nothing, "." or ".." gives way to the
// container's own name, fitted the same way, and that to "output".
std::u16string MountName(const std::u16string& storedName, const std::u16string& containerFileName,
                         const std::function<bool(const std::u16string&)>& taken);
