#pragma once
// The containers a player in this process has unlocked and still reads, so that opening the same
// file again while it plays (players open a file more than once: to read its length, to play it)
// does not ask for the password again. Only weak references are kept: the key lives as long as
// some stream of the player still holds the view, and is wiped with it. Nothing is kept on disk
// or past the last stream.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "player/plain_file_view.h"

// What makes two opens the same container: the URL the player gave, the file's size, its
// enciphered data key (random for every container, and new with every password change) and
// its stored name.
struct ContainerIdentity {
  std::u16string url;  // ASCII letters in lower case: Windows paths ignore case
  uint64_t fileSize = 0;
  std::string encryptedKey;
  std::string storedName;

  bool operator==(const ContainerIdentity& other) const {
    return url == other.url && fileSize == other.fileSize && encryptedKey == other.encryptedKey &&
           storedName == other.storedName;
  }
};

// reader: open (it need not be unlocked).
ContainerIdentity IdentityOf(const std::u16string& url, const CContainerReader& reader);

class CUnlockedViews {
 public:
  // A live view of the same container, or null. An identity without URL never matches.
  std::shared_ptr<CPlainFileView> Find(const ContainerIdentity& identity);
  void Remember(const ContainerIdentity& identity, const std::shared_ptr<CPlainFileView>& view);

 private:
  std::mutex m_lock;
  std::vector<std::pair<ContainerIdentity, std::weak_ptr<CPlainFileView>>> m_views;
};

// The one list of the process.
CUnlockedViews& UnlockedViews();
