#!/usr/bin/env bash
# zlv end to end, as a user runs it: real files in a scratch folder, passwords in files.
#   zlv_end_to_end.sh SECTION
# Environment: ZLV the program; ZLV_RUNNER what runs it (tools/wine-run for zlv.exe, else empty);
# ZLV_NATIVE a native zlv, for the cross-platform section of the Windows build. All paths given
# to zlv are relative to the scratch folder, so that Windows programs under Wine see them too.
# Exit status 77 means the section was skipped (CTest shows it as skipped).
set -euo pipefail

section=${1:?section}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zlv-e2e.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

zlv() { ${ZLV_RUNNER:+"$ZLV_RUNNER"} "$ZLV" "$@"; }
fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*" >&2; exit 77; }

# Runs zlv and checks its exit status: expect STATUS zlv ARGS...
expect() {
  local want=$1 status=0
  shift
  "$@" >>log.out 2>>log.err || status=$?
  [ "$status" = "$want" ] || { cat log.err >&2; fail "exit status $status, not $want: $*"; }
}

le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8)))"; }

# Rewrites a container with another stored name: the name bytes and the header's nameLength
# and overhead change, the data region and the check value stay.
craft_stored_name() {
  local source=$1 name=$2 target=$3
  local size oldLength newLength
  size=$(stat -c %s "$source")
  oldLength=$(od -An -tu2 -j6 -N2 "$source" | tr -d ' ')
  newLength=$(printf '%s' "$name" | wc -c)
  {
    head -c 4 "$source"
    le16 $((newLength + 44))
    le16 "$newLength"
    tail -c +9 "$source" | head -c 20
    tail -c +29 "$source" | head -c $((size - 28 - oldLength - 16))
    printf '%s' "$name"
    tail -c 16 "$source"
  } >"$target"
}

round_trip() {
  printf 'secret\n' >pw
  mkdir enc dec
  local sizes=(0 1 15 16 17 20479 20480 20481 40961) files=()
  for n in "${sizes[@]}"; do
    head -c "$n" /dev/urandom >"f$n.bin"
    files+=("f$n.bin")
  done
  expect 0 zlv encrypt -q --password-file pw -o enc "${files[@]}"
  [ "$(ls enc | wc -l)" = "${#sizes[@]}" ] || fail "not every container was written"
  ( cd enc && expect 0 zlv decrypt --password-file ../pw -o ../dec ./*.zlv )
  for n in "${sizes[@]}"; do cmp "f$n.bin" "dec/f$n.bin" || fail "size $n differs after the round trip"; done
  # Without -o each output goes beside its input, in every folder.
  mkdir -p one two
  cp f17.bin one/a.bin
  cp f16.bin two/b.bin
  expect 0 zlv encrypt --password-file pw one/a.bin two/b.bin
  rm one/a.bin two/b.bin
  expect 0 zlv decrypt --password-file pw one/a.bin.zlv two/b.bin.zlv
  cmp f17.bin one/a.bin && cmp f16.bin two/b.bin || fail "outputs beside their inputs differ"
  # Nobody to ask: an existing output fails that file, the other goes on.
  rm two/b.bin
  expect 1 zlv decrypt --password-file pw one/a.bin.zlv two/b.bin.zlv
  grep -q "文件已经存在，该文件将会被忽略" log.err || fail "no message for the existing output"
  cmp f16.bin two/b.bin || fail "the second file was not decrypted"
}

chinese() {
  local name='视频 文件.avi' password='密码口令'
  printf '%s\n' "$password" >pw
  head -c 50000 /dev/urandom >"$name"
  mkdir dec
  expect 0 zlv encrypt --codepage 936 --password-file pw "$name"
  # The stored name is the name's code page 936 bytes.
  local gbk
  gbk=$(printf '%s' "$name" | iconv -f UTF-8 -t GBK | od -An -tx1 | tr -d ' \n')
  [ "$(tail -c $((${#gbk} / 2 + 16)) "$name.zlv" | head -c $((${#gbk} / 2)) | od -An -tx1 | tr -d ' \n')" = "$gbk" ] ||
    fail "the stored name is not in code page 936"
  expect 0 zlv info --codepage 936 "$name.zlv"
  grep -q "原文件名：$name" log.out || fail "info does not show the stored name"
  # Under another code page the Chinese password gives other keys.
  expect 1 zlv check --codepage 1252 --password-file pw "$name.zlv"
  expect 0 zlv decrypt --codepage 936 --password-file pw -o dec "$name.zlv"
  cmp "$name" "dec/$name" || fail "the Chinese-named file differs after the round trip"
}

passwd() {
  printf 'old\n' >old
  printf '新的\n' >new
  head -c 30000 /dev/urandom >a.bin
  mkdir dec
  expect 0 zlv encrypt --password-file old a.bin
  expect 0 zlv passwd --codepage 936 --password-file old --new-password-file new a.bin.zlv
  grep -q "a.bin.zlv: 完成" log.out || fail "passwd did not report 完成"
  expect 1 zlv decrypt --codepage 936 --password-file old -o dec a.bin.zlv
  grep -q "密码错误，该文件将会被忽略" log.err || fail "the old password was not refused"
  [ ! -e dec/a.bin ] || fail "the old password decrypted the container"
  expect 0 zlv decrypt --codepage 936 --password-file new -o dec a.bin.zlv
  cmp a.bin dec/a.bin || fail "decrypted with the new password, the file differs"
  # A wrong old password changes nothing.
  expect 1 zlv passwd --password-file old --new-password-file old a.bin.zlv
  grep -q "a.bin.zlv: 密码错误" log.err || fail "passwd did not report 密码错误"
}

stored_names() {
  printf 'pw\n' >pw
  head -c 1000 /dev/urandom >x
  expect 0 zlv encrypt --password-file pw x
  mkdir -p deep/down/out
  local i=0
  for name in '..\..\x' '../../x' '..\x' '/x' 'C:\x' '\\server\share\x'; do
    i=$((i + 1))
    craft_stored_name x.zlv "$name" "c$i.zlv"
    rm -rf deep/down/out/*
    expect 0 zlv decrypt --password-file pw -o deep/down/out "c$i.zlv"
    [ "$(ls -A deep/down/out | wc -l)" = 1 ] || fail "stored name $name: not one file in the output folder"
    [ "$(ls -A deep/down)" = out ] && [ "$(ls -A deep)" = down ] || fail "stored name $name: wrote outside the folder"
    cmp x deep/down/out/* || fail "stored name $name: the output differs"
  done
  [ "$(ls -A . | grep -c '^x')" = 2 ] || fail "a file appeared beside the inputs"  # x and x.zlv
}

ctrl_c() {
  printf 'pw\n' >pw
  head -c 5000 /dev/urandom >small.bin
  truncate -s 8G large.bin
  # Started directly, not through the zlv function, so that $! is zlv itself (wine-run execs).
  ${ZLV_RUNNER:+"$ZLV_RUNNER"} "$ZLV" encrypt --password-file pw small.bin large.bin >out.txt 2>err.txt &
  local pid=$! status=0
  # Wait until the large file is under way (the small one is done by then).
  for _ in $(seq 600); do
    [ -s large.bin.zlv ] && break
    sleep 0.05
  done
  [ -s large.bin.zlv ] || { kill "$pid"; fail "the large file never started"; }
  kill -INT "$pid"
  for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$pid" 2>/dev/null && { kill -KILL "$pid"; fail "zlv went on after Ctrl+C"; }
  wait "$pid" || status=$?
  [ "$status" = 130 ] || { cat err.txt >&2; fail "exit status $status after Ctrl+C, not 130"; }
  [ ! -e large.bin.zlv ] || fail "the partial output was left behind"
  [ -s small.bin.zlv ] || fail "the earlier output was deleted"
  grep -q "已中断" err.txt || fail "no message about the interruption"
}

cross_platform() {
  local native=${ZELVOR_NATIVE_ZLV:-${ZLV_NATIVE:-}}
  [ -n "${ZLV_RUNNER:-}" ] || skip "runs in the Windows build, against a native zlv"
  [ -x "$native" ] || skip "no native zlv at '${native}': build the native preset or set ZELVOR_NATIVE_ZLV"
  local name='中文 名.bin'
  printf '口令\n' >pw
  head -c 33333 /dev/urandom >"$name"
  mkdir win lin
  expect 0 zlv encrypt --codepage 936 --password-file pw -o win "$name"
  expect 0 "$native" encrypt --codepage 936 --password-file pw -o lin "$name"
  mkdir from-win from-lin
  expect 0 "$native" decrypt --codepage 936 --password-file pw -o from-win "win/$name.zlv"
  expect 0 zlv decrypt --codepage 936 --password-file pw -o from-lin "lin/$name.zlv"
  cmp "$name" "from-win/$name" || fail "a container made by zlv.exe decrypts differently with zlv"
  cmp "$name" "from-lin/$name" || fail "a container made by zlv decrypts differently with zlv.exe"
}

case "$section" in
  round_trip | chinese | passwd | stored_names | ctrl_c | cross_platform) "$section" ;;
  *) fail "unknown section $section" ;;
esac
echo "ok: $section"
