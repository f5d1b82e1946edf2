/*
 * Keeps a size-limited tmpfs mounted under a random name in /tmp for the life of the object.
 */
#include "tests/batch/small_disk.h"

#include "platform/random.h"

namespace test_support {

SmallDisk::SmallDisk(uint32_t kilobytes) {
  uint32_t nonce = 0;
  platform::FillSecureRandom(&nonce, sizeof nonce);
  m_unixPath = "/tmp/zelvor-small-disk-" + std::to_string(nonce);
  m_path = ProgramPathOf(m_unixPath);
  m_mounted = RunUnixShell("mkdir -p " + m_unixPath + " && mount -t tmpfs -o size=" + std::to_string(kilobytes) +
                           "k zelvor-test " + m_unixPath + " 2>/dev/null");
}

SmallDisk::~SmallDisk() {
  // Runs after a failed mount too: umount then fails silently and rmdir still removes the folder
  // made by mkdir.
  RunUnixShell("umount " + m_unixPath + " 2>/dev/null; rmdir " + m_unixPath);
}

}  // namespace test_support
