#!/usr/bin/env bash
# The Debian package of zlv, made from this build with CPack: its control fields and files, the
# zlv it installs, its manual page and its bash completion. Run by CTest with:
#   BUILD      the native build folder (CPackConfig.cmake)
#   SOURCE     the source folder
#   VERSION    the project version
set -uo pipefail

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; "$@" || fail "$what"; }

cpack --config "$BUILD/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb=$(ls "$scratch"/out/zlv_"$VERSION"_*.deb 2>/dev/null)
[ -f "$deb" ] || { ls -R "$scratch/out"; echo "FAIL: no zlv_${VERSION}_*.deb"; exit 1; }

field() { dpkg-deb --field "$deb" "$1"; }
echo "--- control"
dpkg-deb --info "$deb" | sed -n '/^ [A-Z][a-zA-Z-]*:/,$p'
check "package name" [ "$(field Package)" = zlv ]
check "version" [ "$(field Version)" = "$VERSION" ]
check "architecture" [ "$(field Architecture)" = "$(dpkg --print-architecture)" ]
depends=$(field Depends)
for lib in libc6 libstdc++6; do
  check "Depends names $lib" grep -q "$lib" <<<"$depends"
done
if readelf -d "$BUILD/cli/zlv" | grep -q libfuse3; then
  check "Depends names libfuse3" grep -q libfuse3 <<<"$depends"
  check "Recommends fuse3" [ "$(field Recommends)" = fuse3 ]
else
  check "no FUSE without zlv mount" bash -c '! grep -q fuse <<<"$1"' _ "$depends"
fi

echo "--- contents"
dpkg-deb --contents "$deb" | awk '{print $1, $6}' | tee "$scratch/contents"
expected=(./usr/bin/zlv ./usr/share/bash-completion/completions/zlv ./usr/share/doc/zlv/README.md
          ./usr/share/doc/zlv/copyright ./usr/share/doc/zlv/changelog.gz
          ./usr/share/mime/packages/zlv.xml ./usr/share/applications/zlv.desktop)
[ -f "$SOURCE/cli/zlv.1" ] && expected+=(./usr/share/man/man1/zlv.1.gz)
for path in "${expected[@]}"; do
  check "package holds $path" grep -qx -- "-[rwx-]* $path" <(grep -v '^d' "$scratch/contents")
done
check "everything is root's" bash -c '! dpkg-deb --contents "$1" | grep -v " root/root "' _ "$deb"
check "nothing outside /usr" bash -c '! awk "{print \$2}" "$1" | grep -v "^\./usr/"' _ "$scratch/contents"

echo "--- installed into a scratch root"
root=$scratch/root
dpkg -x "$deb" "$root"
zlv=$root/usr/bin/zlv
check "zlv --version" [ "$("$zlv" --version | head -n 1)" = "zlv $VERSION" ]  # then the cipher path
help=$("$zlv" --help) || fail "zlv --help exits with $?"
check "zlv --help shows the usage" grep -q "zlv encrypt" <<<"$help"
echo secret >"$scratch/pw" && printf 'plain bytes\n' >"$scratch/a.txt"
check "installed zlv encrypts and decrypts" bash -c '"$1" encrypt -q --password-file "$2" "$3" &&
  mv "$3" "$3.orig" && "$1" decrypt -q --password-file "$2" "$3.zlv" && cmp -s "$3" "$3.orig"' \
  _ "$zlv" "$scratch/pw" "$scratch/a.txt"

page=$root/usr/share/man/man1/zlv.1.gz
if [ -f "$page" ]; then
  echo "--- manual page"
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" >"$scratch/man.txt" 2>"$scratch/man.err"
  check "man -l renders the page" [ -s "$scratch/man.txt" ]
  [ -s "$scratch/man.err" ] && { cat "$scratch/man.err"; fail "man -l warns"; }
  check "the page names zlv(1)" grep -q "ZLV(1)" "$scratch/man.txt"
else
  echo "--- no manual page in the source yet (cli/zlv.1): not packaged"
fi

echo "--- desktop entry and type"
desktop=$root/usr/share/applications/zlv.desktop
check "the entry plays in a terminal" grep -qx 'Exec=zlv play %f' "$desktop"
check "the entry asks in a terminal" grep -qx 'Terminal=true' "$desktop"
check "the entry opens the container type" grep -qx 'MimeType=application/x-zelvor-container;' "$desktop"
check "the type has its glob" grep -q '<glob pattern="\*.zlv"/>' "$root/usr/share/mime/packages/zlv.xml"
check "the type has its magic" grep -q 'value="zlv\\000"' "$root/usr/share/mime/packages/zlv.xml"
if command -v desktop-file-validate >/dev/null; then
  check "desktop-file-validate" desktop-file-validate "$desktop"
fi

echo "--- bash completion"
completion=$root/usr/share/bash-completion/completions/zlv
# The verbs and options that zlv --help names are the ones completed.
verbs=$(grep -oE '^ +zlv [a-z]+' <<<"$help" | awk '{print $2}' | sort -u)
# Options: the lines that start with one, up to where their explanation begins.
options=$(grep -E '^ +-' <<<"$help" | sed -E 's/^ +//; s/ {3,}.*//' | grep -oE -- '(^|[ ,])--?[a-z][a-z-]*' |
          tr -d ' ,' | sort -u)
check "zlv --help names verbs" [ -n "$verbs" ]
check "zlv --help names options" [ -n "$options" ]
complete_words() {  # the completions of the words given, the last being completed
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _zlv
           printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$@"
}
offered_verbs=$(complete_words zlv "")
offered_options=$(complete_words zlv encrypt -)
check "completes the verbs of zlv --help: $(echo $verbs)" [ "$(sort -u <<<"$offered_verbs")" = "$verbs" ]
check "completes the options of zlv --help: $(echo $options)" [ "$(sort -u <<<"$offered_options")" = "$options" ]
mkdir -p "$scratch/files/sub" && touch "$scratch/files/"{a.avi,b.AVI.ZLV,c.zlv}
cd "$scratch/files"
check "decrypt completes containers and folders" [ "$(complete_words zlv decrypt "" | sort | tr '\n' ' ')" = "b.AVI.ZLV c.zlv sub " ]
check "encrypt completes every file" [ "$(complete_words zlv -q encrypt "" | sort | tr '\n' ' ')" = "a.avi b.AVI.ZLV c.zlv sub " ]
check "-o completes folders" [ "$(complete_words zlv decrypt -o "")" = sub ]
check "a verb after an option's value" [ "$(complete_words zlv --codepage 936 pas)" = passwd ]
cd - >/dev/null

if command -v lintian >/dev/null; then
  echo "--- lintian"
  suppress=()
  [ -f "$SOURCE/cli/zlv.1" ] || suppress=(--suppress-tags no-manual-page)
  lintian --fail-on error,warning "${suppress[@]}" "$deb" >"$scratch/lintian.txt" 2>&1 || fail "lintian"
  grep -v 'root privileges' "$scratch/lintian.txt"
else
  echo "--- lintian is not installed: not run"
fi

[ "$failures" -eq 0 ] && echo "all checks passed"
exit $((failures > 0))
