#pragma once
// Naming of a batch's outputs.
#include <cstdint>
#include <string>

// The first of "folder<sep>stem(n)ext", n = 1, 2, 3, ..., at which nothing exists. The name is
// split at its last '.' (the extension keeps the dot; a name without a dot has none). A path
// without a separator gives the empty string.
std::u16string MakeUniqueName(const std::u16string& path);
// True when asked, the name of an output, reached an existing file whose own (long) name is
// longName and that is another file: asked is its 8.3 short alias (PROGRA~1 for "Program
// Files"). Such a file is never offered for overwriting; the output takes a numbered name.
// Letter case does not tell files apart (ASCII only: a name that differs from the asked one
// in other letters' case only counts as another file, which costs a numbered name, never a file).
bool IsAliasOfAnotherName(const std::u16string& asked, const std::u16string& longName);
// IsAliasOfAnotherName for whatever exists at path, false when nothing does.
bool NamesAnotherFile(const std::u16string& path);
// "stem(n)ext" of a plain name, split as MakeUniqueName splits it.
std::u16string NumberedName(const std::u16string& name, uint64_t n);

// The name a decrypted file gets in the output folder. The stored name comes from the container
// and may hold anything: it is reduced to one plain name that cannot leave the folder or name a
// device, the same on every platform. When nothing usable remains, the container's own file name
// without ".zlv" is used, and when that is unusable too, "output".
std::u16string SafeOutputName(const std::u16string& storedName, const std::u16string& containerFileName);
