#!/usr/bin/env bash
# The Windows installer, made from this build with CPack, run silently (/S) under Wine in the test
# prefix: the files, the Start-menu entry, the entry under installed programs, the registry keys
# of "zelvor.exe install", zelvor.exe started from the installed folder; then the uninstaller,
# also silent, and everything gone again. Run by CTest with:
#   BUILD     the windows build folder (CPackConfig.cmake)
#   TOOLS     the tools folder (Wine prefix and runner)
#   VERSION   the project version
#   SHIPPED   the shipped binaries' file names, ";" between them
#   PROBE     list_probe.exe
#   HOLDER    hold_library.exe
set -uo pipefail
source "$TOOLS/wine-env"
"$TOOLS/wine-prefix" || exit 1

scratch=$(mktemp -d)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; "$@" || fail "$what"; }

wine() { "${WINE[@]}" "$@"; }
windows_path() { echo "Z:${1//\//\\}"; }
folder='C:\Program Files\Zelvor'
unix_folder=$WINEPREFIX/drive_c/Program\ Files/Zelvor
menu=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Zelvor
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zelvor'
IFS=';' read -r -a shipped <<<"$SHIPPED"
has() { [[ " ${shipped[*],,} " == *" ${1,,} "* ]]; }

# The data of a registry value (the key's default without a name), or nothing with status 1.
reg_value() {
  local out
  if [ -n "${2:-}" ]; then out=$(wine reg query "$1" /v "$2" 2>/dev/null); else out=$(wine reg query "$1" /ve 2>/dev/null); fi || return 1
  # reg names the default value in code page 936, which a UTF-8 locale's sed would not match.
  LC_ALL=C sed -n 's/^ .*  REG_[A-Z_]*  *//p' <<<"$out" | tr -d '\r' | head -n 1
}
key_exists() { wine reg query "$1" >/dev/null 2>&1; }
expect_value() {  # what, key, value name ("" for the default), expected data
  local got
  got=$(reg_value "$2" "$3") || { fail "$1: no value"; return; }
  [ "$got" = "$4" ] || fail "$1: \"$got\", expected \"$4\""
}

wait_until() { for ((i = 0; i < 600; i++)); do "$@" && return 0; sleep 0.1; done; return 1; }
entry_gone() { ! key_exists "$uninstall_key"; }
all_gone() { [ ! -e "$unix_folder" ] && entry_gone; }
# The uninstaller copies itself away and returns at once: wait until its work is seen done.
uninstall() {
  [ -f "$unix_folder/Uninstall.exe" ] || return 0
  wine "$folder\\Uninstall.exe" /S
  wait_until "${1:-all_gone}"
}
# Whatever happens, the prefix is left without Zelvor for the tests after this one.
trap 'touch "$scratch/stop"; wait; uninstall; rm -rf "$scratch"' EXIT
uninstall || fail "an earlier installation does not uninstall"

cpack --config "$BUILD/CPackConfig.cmake" -G NSIS -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; echo "FAIL: cpack"; exit 1; }
installer=$(ls "$scratch"/out/Zelvor-"$VERSION"-win64.exe 2>/dev/null)
[ -f "$installer" ] || { ls "$scratch/out"; echo "FAIL: no Zelvor-$VERSION-win64.exe"; exit 1; }

echo "--- install /S"
wine "$(windows_path "$installer")" /S || fail "installer exits with $?"
ls -l "$unix_folder"
for file in "${shipped[@]}" README.md LICENSE Uninstall.exe; do
  check "installed $file" [ -f "$unix_folder/$file" ]
done

# Nothing is shipped beside the binaries but themselves: each imports system DLLs only (libgcrypt
# is linked in), so the player plug-in loads in a player whose own folder is elsewhere.
echo "--- imported DLLs"
for file in "${shipped[@]}"; do
  imports=$(x86_64-w64-mingw32-objdump -p "$unix_folder/$file" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr -d '\r')
  check "$file: its imports are read" [ -n "$imports" ]
  while read -r dll; do
    [ -n "$dll" ] || continue
    check "$file imports $dll, which is no system DLL" [ -f "$WINEPREFIX/drive_c/windows/system32/${dll,,}" ]
  done <<<"$imports"
done

echo "--- installed programs and Start menu"
wine reg query "$uninstall_key"
expect_value "DisplayName" "$uninstall_key" DisplayName Zelvor
expect_value "DisplayVersion" "$uninstall_key" DisplayVersion "$VERSION"
expect_value "Publisher" "$uninstall_key" Publisher Zelvor
expect_value "UninstallString" "$uninstall_key" UninstallString "\"$folder\\Uninstall.exe\""
size=$(reg_value "$uninstall_key" EstimatedSize)
check "EstimatedSize in KB ($size)" [ $((size)) -gt 100 ]
icon=$(has zelvor.exe && echo zelvor.exe || echo Uninstall.exe)
expect_value "DisplayIcon" "$uninstall_key" DisplayIcon "$folder\\$icon"
check "Start menu: uninstaller" [ -f "$menu/Uninstall.lnk" ]

if has zelvor.exe; then
  echo "--- keys of zelvor.exe install"
  player='C:\Program Files\Windows Media Player\wmplayer.exe'
  expect_value "HKCR\\Zelvor\\shell\\open\\command" 'HKCR\Zelvor\shell\open\command' "" "\"$player\" /Open \"%L\""
  expect_value "HKCR\\Zelvor\\DefaultIcon" 'HKCR\Zelvor\DefaultIcon' "" "$player,-120"
  expect_value "HKCR\\Zelvor\\shell\\play\\command" 'HKCR\Zelvor\shell\play\command' "" "\"$folder\\zelvor.exe\" play -file \"%L\""
  check "Start menu: Zelvor" [ -f "$menu/Zelvor.lnk" ]
  if has ZelvorExtension.dll; then
    expect_value "HKCR\\.zlv" 'HKCR\.zlv' "" Zelvor
    clsid=$(reg_value 'HKCR\*\ShellEx\ContextMenuHandlers\Zelvor' "") || fail "the context-menu handler is not registered"
    expect_value "the extension's server" "HKCR\\CLSID\\$clsid\\InprocServer32" "" "$folder\\ZelvorExtension.dll"
  fi
  if has Tesmora.dll; then
    # The player plug-in: Media Foundation's byte-stream handler for .zlv, by its class.
    handlers='HKLM\SOFTWARE\Microsoft\Windows Media Foundation\ByteStreamHandlers\.zlv'
    player_clsid=$(wine reg query "$handlers" 2>/dev/null | grep -oE '^ +\{[0-9A-Fa-f-]+\}' | tr -d ' ')
    [ -n "$player_clsid" ] || fail "no byte-stream handler for .zlv"
    expect_value "the player plug-in's server" "HKCR\\CLSID\\$player_clsid\\InprocServer32" "" "$folder\\Tesmora.dll"
  fi

  echo "--- zelvor.exe from the installed folder"
  # As the Explorer extension starts it for one file: the window lists the file, then opens the
  # encrypt parameters over it, which the probe cancels before closing the window.
  mkdir "$scratch/videos" && printf 'plain\n' >"$scratch/videos/movie.avi"
  rows=$(wine "$(windows_path "$PROBE")" "$folder\\zelvor.exe" encrypt -path "$(windows_path "$scratch/videos")" \
         -file movie.avi | tr -d '\r') || fail "zelvor.exe did not show its list and end (status $?)"
  echo "rows: $rows"
  check "zelvor.exe lists the file on its command line" [ "$rows" = movie.avi ]
  check "nothing was encrypted" [ "$(ls "$scratch/videos")" = movie.avi ]
else
  echo "--- no zelvor.exe in this build: install verb and start not checked"
fi

echo "--- uninstall /S"
check "uninstaller ends its work" uninstall
check "installed folder removed" [ ! -e "$unix_folder" ]
check "Start-menu folder removed" [ ! -e "$menu" ]
key_exists "$uninstall_key" && fail "the entry under installed programs is still there"
if has zelvor.exe; then
  registered=('HKCR\Zelvor' 'HKCR\.zlv' 'HKCR\*\ShellEx\ContextMenuHandlers\Zelvor')
  [ -n "${clsid:-}" ] && registered+=("HKCR\\CLSID\\$clsid")
  [ -n "${player_clsid:-}" ] && registered+=("$handlers" "HKCR\\CLSID\\$player_clsid")
  for key in "${registered[@]}"; do
    key_exists "$key" && fail "$key is still there"
  done
fi

if has ZelvorExtension.dll; then
  echo "--- uninstall /S while the extension is loaded, as Explorer holds it"
  wine "$(windows_path "$installer")" /S || fail "installer exits with $?"
  wine "$(windows_path "$HOLDER")" "$folder\\ZelvorExtension.dll" "$(windows_path "$scratch/stop")" \
    >"$scratch/held" 2>&1 &
  wait_until grep -qs held "$scratch/held" || fail "the extension could not be loaded: $(cat "$scratch/held")"
  uninstall entry_gone || fail "the uninstaller did not end its work"
  check "all but the held DLL removed" [ "$(ls "$unix_folder" | tr -d '\n')" = ZelvorExtension.dll ]
  session_manager='HKLM\System\CurrentControlSet\Control\Session Manager'
  pending=$(reg_value "$session_manager" PendingFileRenameOperations)
  echo "to delete on restart: $pending"
  for path in "$folder\\ZelvorExtension.dll" "$folder\\"; do
    check "$path deleted on restart" grep -qF "\\??\\$path\\0\\0" <<<"$pending"
  done
  touch "$scratch/stop"
  wait
  # What the restart would do.
  rm -rf "$unix_folder"
  wine reg delete "$session_manager" /v PendingFileRenameOperations /f >/dev/null
fi

[ "$failures" -eq 0 ] && echo "all checks passed"
exit $((failures > 0))
