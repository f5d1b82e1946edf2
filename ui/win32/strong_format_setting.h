#pragma once
// The parameters dialog's strong-format check box, remembered per user under
// HKEY_CURRENT_USER\Software\Zelvor, value StrongFormat (a DWORD).

// The remembered state: unticked when nothing, or nothing readable, is stored.
bool LoadStrongFormatSetting();
// Remembers the state; a failure only means the next dialog opens unticked.
void SaveStrongFormatSetting(bool ticked);
