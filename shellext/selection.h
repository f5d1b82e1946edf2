#pragma once
// What the context-menu handler makes of the items selected in Explorer: which are containers,
// whether the menu is for encrypting or for decrypting, and the folder the program is started
// on. Paths are Windows paths (backslashes) whatever the build.
#include <string>
#include <vector>

struct CSelectionItem {
  std::u16string path;
  bool isFolder = false;
};

// A container is known by name alone: the text after the last dot of the whole path is "zlv"
// in any letter case ("a.ZLV" is one; "a.zlv.bak", "README" and "D:\x.zlv\README" are not).
bool IsContainerPath(const std::u16string& path);

enum class SelectionKind {
  kNone,        // no items, or folders only: no menu
  kPlainFiles,  // at least one item is neither a folder nor a container: encrypt
  kContainers,  // every item that is not a folder is a container: decrypt, change password
};
SelectionKind ClassifySelection(const std::vector<CSelectionItem>& items);

// The folder of a path: everything before its last backslash ("C:" for "C:\a.avi").
std::u16string FolderOfPath(const std::u16string& path);
// The file name of a path: everything after its last backslash.
std::u16string FileNameOfPath(const std::u16string& path);
