#pragma once
// Text from a container (a stored name, a path made from it) is written by its sender: shown on
// a terminal, a control character or a bidirectional override could move the cursor, set the
// window title or reorder what is shown around it.
#include <string>

// The text with every C0 control, DEL, C1 control and bidirectional embedding, override or
// isolate shown as a visible escape "\u001b" (the form JSON uses, so a JSON line stays valid).
// Everything else is kept as it stands; the result holds no such character, so escaping twice
// changes nothing.
std::u16string EscapeForTerminal(const std::u16string& text);
