/*
 * Keeps the list that leads from a container's identity to its live view. IdentityOf builds the
 * key from the URL and the open reader, Remember adds an entry, and Find turns a matching weak
 * reference into a shared one. Both list operations hold the same lock.
 */
#include "player/unlocked_views.h"

#include <algorithm>

ContainerIdentity IdentityOf(const std::u16string& url, const CContainerReader& reader) {
  ContainerIdentity identity;
  identity.url = url;
  for (char16_t& c : identity.url)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  identity.fileSize = reader.FileSize();
  const uint8_t* key = reader.Header().encryptedKey;
  // The length is given explicitly because the key is binary and may contain zero bytes.
  identity.encryptedKey.assign(reinterpret_cast<const char*>(key), sizeof reader.Header().encryptedKey);
  identity.storedName = reader.StoredName();
  return identity;
}

std::shared_ptr<CPlainFileView> CUnlockedViews::Find(const ContainerIdentity& identity) {
  if (identity.url.empty()) return nullptr;
  std::lock_guard<std::mutex> hold(m_lock);
  // A match whose view is gone does not end the search: Remember adds without looking for equal
  // entries, so a later one may still be live.
  for (auto& [known, view] : m_views)
    if (known == identity)
      if (std::shared_ptr<CPlainFileView> live = view.lock()) return live;
  return nullptr;
}

// Entries whose views are gone are dropped here, so the list stays as short as the open files.
void CUnlockedViews::Remember(const ContainerIdentity& identity, const std::shared_ptr<CPlainFileView>& view) {
  if (identity.url.empty()) return;
  std::lock_guard<std::mutex> hold(m_lock);
  m_views.erase(std::remove_if(m_views.begin(), m_views.end(), [](const auto& entry) { return entry.second.expired(); }),
                m_views.end());
  m_views.emplace_back(identity, view);
}

CUnlockedViews& UnlockedViews() {
  // Built on the first call; the language makes that happen once even when threads race.
  static CUnlockedViews views;
  return views;
}
