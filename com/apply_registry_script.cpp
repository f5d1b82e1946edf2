/*
 * Walks the parsed script depth first and turns it into calls on a CRegistryEditor, passing the
 * path built so far down the recursion. Registering writes a key before its subkeys and does not
 * undo earlier writes when a later one fails. Unregistering works from the leaves up and folds
 * failures into one result.
 */
#include "com/apply_registry_script.h"

namespace {

// An empty parent means the key sits right under the root, so a path gets no leading backslash: ""
// and CLSID give CLSID, then CLSID and Thing give CLSID\Thing.
std::u16string Below(const std::u16string& parent, const std::u16string& name) {
  return parent.empty() ? name : parent + u'\\' + name;
}

bool RegisterKey(RegistryRoot root, const std::u16string& parent, const CRegistryScriptKey& key,
                 CRegistryEditor& editor) {
  std::u16string path = Below(parent, key.name);
  if (key.keyword == RegistryKeyword::kDelete) return editor.DeleteTree(root, path);
  // Deleting comes before CreateKey so that values and subkeys left by an earlier registration do
  // not survive.
  if (key.keyword == RegistryKeyword::kForceRemove && !editor.DeleteTree(root, path)) return false;
  if (!editor.CreateKey(root, path)) return false;
  if (key.hasDefault && !editor.SetValue(root, path, u"", key.defaultValue)) return false;
  for (const auto& [name, value] : key.namedValues) {
    if (!editor.SetValue(root, path, name, value)) return false;
  }
  for (const CRegistryScriptKey& subkey : key.subkeys) {
    if (!RegisterKey(root, path, subkey, editor)) return false;
  }
  return true;
}

bool UnregisterKey(RegistryRoot root, const std::u16string& parent, const CRegistryScriptKey& key,
                   CRegistryEditor& editor) {
  if (key.keyword == RegistryKeyword::kDelete) return true;  // its work was registration's
  std::u16string path = Below(parent, key.name);
  if (!editor.KeyExists(root, path)) return true;
  bool done = true;
  // The call stands left of && so that it still runs once done is false.
  for (const CRegistryScriptKey& subkey : key.subkeys) done = UnregisterKey(root, path, subkey, editor) && done;
  for (const auto& named : key.namedValues) done = editor.DeleteValue(root, path, named.first) && done;
  // Asked after the recursion, so subkeys just deleted no longer count, while one the script does
  // not name saves its parent from DeleteTree.
  if (key.keyword != RegistryKeyword::kNoRemove && !editor.HasSubkeys(root, path))
    done = editor.DeleteTree(root, path) && done;
  return done;
}

}  // namespace

bool RegisterRegistryScript(const CRegistryScript& script, CRegistryEditor& editor) {
  for (const CRegistryScriptRoot& root : script) {
    for (const CRegistryScriptKey& key : root.keys) {
      if (!RegisterKey(root.root, u"", key, editor)) return false;
    }
  }
  return true;
}

bool UnregisterRegistryScript(const CRegistryScript& script, CRegistryEditor& editor) {
  bool done = true;
  for (const CRegistryScriptRoot& root : script) {
    for (const CRegistryScriptKey& key : root.keys) done = UnregisterKey(root.root, u"", key, editor) && done;
  }
  return done;
}
