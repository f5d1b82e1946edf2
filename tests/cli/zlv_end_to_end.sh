#!/usr/bin/env bash
# zlv end to end, as a user runs it: real files in a scratch folder, passwords in files.
#   zlv_end_to_end.sh SECTION
# Environment: ZLV the program; ZLV_RUNNER what runs it (tools/wine-run for zlv.exe, else empty);
# ZLV_NATIVE a native zlv, for the cross-platform section of the Windows build; ZLV_LANGUAGE the
# language zlv speaks, en (default) or zh, chosen through the locale as a user's would be. All
# paths given to zlv are relative to the scratch folder, so that Windows programs under Wine see
# them too. Exit status 77 means the section was skipped (CTest shows it as skipped).
set -euo pipefail

section=${1:?section}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zlv-e2e.XXXXXX")
trap 'chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
cd "$scratch"

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*" >&2; exit 77; }

case ${ZLV_LANGUAGE:=en} in
  en) zlv_locale=C.UTF-8 ;;
  zh) zlv_locale=zh_CN.UTF-8 ;;
  *) fail "unknown language $ZLV_LANGUAGE" ;;
esac
# Runs a command in a locale: natively through the locale variables, under Wine through the
# locale the Wine runner gives Wine (the shell itself keeps its own).
in_locale() {
  local locale=$1
  shift
  env -u LC_ALL -u LC_MESSAGES LANG="$locale" ZELVOR_WINE_LOCALE="$locale" "$@"
}
zlv_as=()  # a command that runs zlv as another user
zlv() { in_locale "$zlv_locale" "${zlv_as[@]}" ${ZLV_RUNNER:+"$ZLV_RUNNER"} "$ZLV" "$@"; }
# said ENGLISH CHINESE [FILE]: FILE (log.err by default) holds the message in the run's language.
said() {
  local text=$1
  [ "$ZLV_LANGUAGE" = zh ] && text=$2
  grep -qF -- "$text" "${3:-log.err}"
}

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
  said "already exists; file left out" "文件已经存在，该文件将会被忽略" || fail "no message for the existing output"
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
  said "stored name:    $name" "原文件名：$name" log.out || fail "info does not show the stored name"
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
  # Each step starts with empty logs, so that a message is looked for only where it was said.
  new_logs() { : >log.out; : >log.err; }
  new_logs
  expect 0 zlv passwd --codepage 936 --password-file old --new-password-file new a.bin.zlv
  said "a.bin.zlv: done" "a.bin.zlv: 完成" log.out || fail "passwd did not report the change"
  new_logs
  expect 1 zlv decrypt --codepage 936 --password-file old -o dec a.bin.zlv
  said "the password does not open it; file left out" "密码错误，该文件将会被忽略" ||
    fail "the old password was not refused"
  [ ! -e dec/a.bin ] || fail "the old password decrypted the container"
  new_logs
  expect 0 zlv decrypt --codepage 936 --password-file new -o dec a.bin.zlv
  cmp a.bin dec/a.bin || fail "decrypted with the new password, the file differs"
  # A wrong old password changes nothing.
  cp a.bin.zlv before.zlv
  new_logs
  expect 1 zlv passwd --password-file old --new-password-file old a.bin.zlv
  said "a.bin.zlv: wrong password" "a.bin.zlv: 密码错误" || fail "passwd did not report the wrong password"
  cmp -s before.zlv a.bin.zlv || fail "a wrong old password changed the container"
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

# A new password that the code page cannot hold exactly is refused with nothing written; a
# password tried on what exists is taken as before, so an old container made with a password the
# code page lost still opens with the same typed text.
weak_passwords() {
  printf 'plain text\n' >a.txt
  printf '我的秘密密码\n' >chinese
  printf '\xef\xbc\xa1bc\n' >fullwidth  # a full-width A: best fit would make it "Abc"
  printf 'caf\xc3\xa9\n' >fits
  new_logs() { : >log.out; : >log.err; }
  refused() {  # refused WHAT: the run was refused for the code page, with what to do
    said "code page 1252 cannot hold every character of this password" "代码页 1252 无法表示这个密码中的某些字符" ||
      fail "$1: no message that names the code page"
    said "--codepage N" "--codepage N" && said "--format 2" "--format 2" || fail "$1: no hint of what to do"
  }
  local pw
  for pw in chinese fullwidth; do
    new_logs
    expect 2 zlv encrypt --codepage 1252 --password-file $pw a.txt
    refused "encrypt with $pw"
    [ "$(ls -A | grep -c zlv)" = 0 ] || fail "encrypt with $pw wrote something"
  done
  if [ -z "${ZLV_RUNNER:-}" ] && [ "$ZLV_LANGUAGE" = en ]; then
    # As a new user meets it: C.UTF-8 means code page 1252.
    new_logs
    expect 2 zlv encrypt --password-file chinese a.txt
    refused "encrypt in C.UTF-8"
  fi
  expect 0 zlv encrypt --codepage 1252 --password-file fits a.txt
  cp a.txt.zlv before.zlv
  for pw in chinese fullwidth; do
    new_logs
    expect 2 zlv passwd --codepage 1252 --password-file fits --new-password-file $pw a.txt.zlv
    refused "passwd to $pw"
    cmp -s before.zlv a.txt.zlv || fail "passwd to $pw changed the container"
  done
  expect 0 zlv check --codepage 1252 --password-file fits a.txt.zlv

  # What such a password made before: its characters became '?', so the container is the one that
  # "??????" makes, and the typed text opens it, in check, decrypt and as the old password of a change.
  printf '??????\n' >questions
  mkdir old dec
  cp a.txt old/b.txt
  expect 0 zlv encrypt --codepage 1252 --password-file questions old/b.txt
  expect 0 zlv check --codepage 1252 --password-file chinese old/b.txt.zlv
  expect 0 zlv decrypt --codepage 1252 --password-file chinese -o dec old/b.txt.zlv
  cmp a.txt dec/b.txt || fail "the old container decrypted differs"
  expect 0 zlv passwd --codepage 1252 --password-file chinese --new-password-file fits old/b.txt.zlv
  expect 1 zlv check --codepage 1252 --password-file questions old/b.txt.zlv

  # A stored name is no secret: its loss is pointed out and the file goes on.
  cp a.txt 旅行.txt
  new_logs
  expect 0 zlv encrypt --codepage 1252 --password-file fits 旅行.txt
  said "cannot hold its name, which is stored as ??.txt; --codepage 936 would keep it" \
    "无法表示它的文件名，保存为 ??.txt；--codepage 936 可以保留原名" || fail "no word of the stored name's loss"
  [ -e 旅行.txt.zlv ] || fail "the file with the lossy name was not encrypted"

  # Format 2 hashes the password as typed and keeps the name in UTF-8: the code page does not
  # matter to it, neither in encrypt nor in passwd. Turned into format 1, the password must fit.
  mkdir strong
  cp 旅行.txt strong/旅行.txt
  new_logs
  expect 0 zlv encrypt --codepage 1252 --format 2 --cost 1,64,1 --password-file chinese strong/旅行.txt
  ! said "cannot hold its name" "无法表示它的文件名" || fail "a format-2 container's name was said to be lost"
  expect 0 zlv passwd --codepage 1252 --password-file chinese --new-password-file fullwidth strong/旅行.txt.zlv
  expect 0 zlv check --codepage 1252 --password-file fullwidth strong/旅行.txt.zlv
  cp strong/旅行.txt.zlv strong.before
  new_logs
  expect 2 zlv convert --codepage 1252 --format 1 --password-file fullwidth strong/旅行.txt.zlv
  refused "convert to format 1 with a password the code page cannot hold"
  cmp -s strong.before strong/旅行.txt.zlv || fail "the refused convert changed the container"
}

ctrl_c() {
  printf 'pw\n' >pw
  head -c 5000 /dev/urandom >small.bin
  truncate -s 8G large.bin
  # Started directly, not through a shell function, so that $! is zlv itself (env and wine-run
  # exec).
  env -u LC_ALL -u LC_MESSAGES LANG="$zlv_locale" ZELVOR_WINE_LOCALE="$zlv_locale" ${ZLV_RUNNER:+"$ZLV_RUNNER"} \
    "$ZLV" encrypt --password-file pw small.bin large.bin >out.txt 2>err.txt &
  local pid=$! status=0
  # Wait until the large file is under way (the small one is done by then).
  for _ in $(seq 600); do
    [ -s large.bin.zlv.partial ] && break
    sleep 0.05
  done
  [ -s large.bin.zlv.partial ] || { kill "$pid"; fail "the large file never started"; }
  kill -INT "$pid"
  for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$pid" 2>/dev/null && { kill -KILL "$pid"; fail "zlv went on after Ctrl+C"; }
  wait "$pid" || status=$?
  [ "$status" = 130 ] || { cat err.txt >&2; fail "exit status $status after Ctrl+C, not 130"; }
  [ ! -e large.bin.zlv ] && [ ! -e large.bin.zlv.partial ] || fail "the partial output was left behind"
  [ -s small.bin.zlv ] || fail "the earlier output was deleted"
  said "zlv: interrupted" "zlv: 已中断" err.txt || fail "no message about the interruption"
}

# Which language zlv chooses from the locale: natively the first of LC_ALL, LC_MESSAGES and
# LANG that is set; under Wine the language of the locale Wine runs in.
language() {
  printf 'pw\n' >pw
  head -c 100 /dev/urandom >plain.bin
  local want assignments
  while read -r want assignments; do
    [ -n "${ZLV_RUNNER:-}" ] && [[ $assignments != ZELVOR_WINE_LOCALE=* ]] && continue
    [ -z "${ZLV_RUNNER:-}" ] && [[ $assignments == ZELVOR_WINE_LOCALE=* ]] && continue
    # shellcheck disable=SC2086  # the assignments are words
    env -u LC_ALL -u LC_MESSAGES -u LANG $assignments ${ZLV_RUNNER:+"$ZLV_RUNNER"} "$ZLV" decrypt \
      --password-file pw plain.bin >lang.out 2>lang.err && fail "a plain file was decrypted"
    case $want in
      en) grep -qF "plain.bin: not a .zlv container; file left out" lang.err ;;
      zh) grep -qF "plain.bin: 不是 .zlv 加密文件，该文件将会被忽略" lang.err ;;
    esac || { cat lang.err >&2; fail "$assignments: not in the language $want"; }
  done <<'EOF'
en LANG=C
en LANG=en_US.UTF-8
zh LANG=zh_CN.UTF-8
en LC_ALL=C LANG=zh_CN.UTF-8
zh LC_ALL=zh_CN.UTF-8 LANG=en_US.UTF-8
zh LC_MESSAGES=zh_CN.UTF-8 LANG=C
en LC_ALL= LC_MESSAGES=C LANG=zh_CN.UTF-8
en ZELVOR_WINE_LOCALE=C.UTF-8
zh ZELVOR_WINE_LOCALE=zh_CN.UTF-8
EOF
}

# info, check, decrypt and cat read a container without write permission and leave it as it was;
# passwd refuses it, changing nothing.
check_read_only() {
  expect 0 zlv info a.bin.zlv
  expect 0 zlv info --json a.bin.zlv
  grep -qF '"plain_size":30000,' log.out || fail "info --json does not give the plain size"
  expect 0 zlv check --password-file pw a.bin.zlv
  expect 0 zlv decrypt --password-file pw -o dec a.bin.zlv
  cmp a.bin dec/a.bin || fail "the read-only container decrypts differently"
  zlv cat --password-file pw a.bin.zlv >dec/cat.bin || fail "zlv cat refused the read-only container"
  cmp a.bin dec/cat.bin || fail "zlv cat gives other bytes of the read-only container"
  if [ -n "${ZLV_RUNNER:-}" ] && [ "$(id -u)" = 0 ]; then
    echo "note: passwd on a read-only container not tried: Wine run as root opens it for writing" >&2
  else
    expect 1 zlv passwd --password-file pw --new-password-file new a.bin.zlv
    said "a.bin.zlv: read-only: cannot change its password" "a.bin.zlv: 只读文件：无法修改密码" ||
      fail "passwd did not say that the container is read-only"
  fi
  cmp before.zlv a.bin.zlv || fail "the read-only container changed"
}

read_only() {
  printf 'pw\n' >pw
  printf 'new\n' >new
  head -c 30000 /dev/urandom >a.bin
  expect 0 zlv encrypt --password-file pw a.bin
  cp a.bin.zlv before.zlv
  chmod 0444 a.bin.zlv
  mkdir dec
  check_read_only
  # As a user without any privilege too, where the system itself refuses to write.
  if [ -z "${ZLV_RUNNER:-}" ] && [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
    chmod 0755 "$scratch"
    mkdir user user/dec
    cp a.bin before.zlv pw new user/
    cp before.zlv user/a.bin.zlv
    chown -R 65534:65534 user
    chmod 0444 user/a.bin.zlv
    cd user
    zlv_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    check_read_only
  fi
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

# zlv holds data keys and plaintext while it runs: it allows no core file, and is not dumpable,
# so that no other process of its user may read its memory (the kernel then gives its /proc
# entries to root). Each command is caught while it waits for its password on a FIFO.
secrets_in_memory() {
  [ -z "${ZLV_RUNNER:-}" ] || skip "Linux only: on Windows nothing beyond wiping is needed"
  { [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; } || skip "needs root and setpriv, to run zlv as another user"
  printf 'pw\n' >pw
  head -c 3000 /dev/urandom >a.bin
  expect 0 zlv encrypt --password-file pw a.bin
  mkdir out
  chmod 0777 . out
  chmod 0666 a.bin.zlv
  local zlv_path row pid
  zlv_path=$(readlink -f "$ZLV")
  for row in "cat a.bin.zlv" "decrypt -o out a.bin.zlv" "check a.bin.zlv"; do
    rm -f wait.fifo
    mkfifo -m 0666 wait.fifo
    # shellcheck disable=SC2086 # the row is words
    setpriv --reuid=65534 --regid=65534 --clear-groups "$ZLV" $row --password-file wait.fifo >/dev/null 2>>log.err &
    pid=$!
    for _ in $(seq 600); do
      [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$zlv_path" ] && grep -q '^State:[[:space:]]*S' "/proc/$pid/status" && break
      sleep 0.05
    done
    grep -q '^State:[[:space:]]*S' "/proc/$pid/status" || { kill "$pid"; fail "zlv $row: never waited for its password"; }
    local owner limits
    owner=$(stat -c %u "/proc/$pid/status")
    limits=$(grep '^Max core file size' "/proc/$pid/limits")
    printf 'pw\n' >wait.fifo
    wait "$pid" || fail "zlv $row as another user failed: $(cat log.err)"
    [ "$owner" = 0 ] || fail "zlv $row is dumpable: its memory is open to its user's other processes"
    [[ "$limits" =~ ^Max\ core\ file\ size[[:space:]]+0[[:space:]]+0[[:space:]] ]] || fail "zlv $row may write a core file: $limits"
  done
  cmp a.bin out/a.bin || fail "the decrypted file differs"
}

# The undo file a password change leaves, forged as a neighbour would: for CONTAINER, with the key
# block in KEYFILE as the "old" one and the container's current key block and check value as the
# "new" ones, and a sound MD5: forge_undo CONTAINER KEYFILE OUT.
forge_undo() {
  local container=$1 size i
  size=$(stat -c %s "$container")
  {
    printf zlvundo1
    for i in 0 1 2 3 4 5 6 7; do printf "\\x$(printf %02x $(((size >> (8 * i)) & 255)))"; done
    head -c 12 "$container"
    cat "$2"
    tail -c 16 "$container"
    head -c 28 "$container" | tail -c 16
    tail -c 16 "$container"
  } >undo.body
  { cat undo.body; printf "$(md5sum undo.body | cut -c1-32 | sed 's/../\\x&/g')"; } >"$3"
}

# zlv in a folder others may write. A FIFO named as a container or at an undo file's name hangs
# no command; an undo file another user wrote, or one that is a link, is refused before anything
# is written; a change in progress is said to be one; zlv serve serves what it can beside a FIFO.
neighbours() {
  [ -z "${ZLV_RUNNER:-}" ] || skip "FIFOs, links and file owners as Linux has them"
  printf 'pw\n' >pw
  printf 'new\n' >new
  head -c 5000 /dev/urandom >a.bin
  expect 0 zlv encrypt -q --password-file pw a.bin
  cp a.bin.zlv original.zlv
  mkdir out
  local row status
  local rows=("info %s" "check --password-file pw %s" "passwd --password-file pw --new-password-file new %s"
              "cat --password-file pw %s" "decrypt --password-file pw -o out %s")
  bounded() { in_locale "$zlv_locale" timeout 120 "$ZLV" "$@"; }
  mkfifo f.zlv a.bin.zlv.rekey-undo
  for row in "${rows[@]}"; do
    for target in f.zlv a.bin.zlv; do
      : >log.err
      status=0
      # shellcheck disable=SC2046,SC2059 # the row is words
      bounded $(printf "$row" "$target") >/dev/null 2>>log.err || status=$?
      [ "$status" = 1 ] || fail "zlv $(printf "$row" "$target"): exit status $status, not 1 (124: it hung)"
      if [ "$target" = f.zlv ]; then
        said "not a regular file" "不是普通文件" || fail "zlv $row on a FIFO said: $(cat log.err)"
      else
        said "cannot be trusted" "不可信" || fail "zlv $row beside a FIFO said: $(cat log.err)"
      fi
    done
  done
  cmp a.bin.zlv original.zlv || fail "the container changed"

  # zlv serve on a folder with a FIFO among its containers still serves the others.
  mkdir served
  cp original.zlv served/a.zlv
  mkfifo served/b.zlv
  # env execs zlv, so that $! is zlv itself (in_locale, a function, would run in a subshell of its own).
  env -u LC_ALL -u LC_MESSAGES LANG="$zlv_locale" "$ZLV" serve --password-file pw served >serve.out 2>serve.err &
  local server=$! deadline=$((SECONDS + 120))
  until grep -q '/$' serve.out; do
    kill -0 "$server" 2>/dev/null || { cat serve.err >&2; fail "zlv serve ended beside a FIFO"; }
    ((SECONDS < deadline)) || { kill "$server"; fail "zlv serve printed no index link within 120 s beside a FIFO"; }
    sleep 0.1
  done
  kill -TERM "$server"
  wait "$server" || true

  # An undo file another user wrote (a sound one, that would roll back to a key block of theirs),
  # one that is a link to such a file, and a dangling link: refused, nothing written.
  rm -f a.bin.zlv.rekey-undo
  head -c 16 /dev/urandom >their.key
  forge_undo a.bin.zlv their.key forged.undo
  local planted
  for planted in other_user link dangling_link; do
    rm -f a.bin.zlv.rekey-undo
    case $planted in
      other_user)
        { [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; } || { echo "skipped: other_user needs root and setpriv"; continue; }
        chmod 0777 .
        setpriv --reuid=65534 --regid=65534 --clear-groups sh -c 'umask 077; cat forged.undo >a.bin.zlv.rekey-undo' ||
          fail "the other user could not write the undo file"
        ;;
      link) ln -s forged.undo a.bin.zlv.rekey-undo ;;
      dangling_link) ln -s nowhere a.bin.zlv.rekey-undo ;;
    esac
    : >log.err
    expect 1 zlv passwd --password-file pw --new-password-file new a.bin.zlv
    said "cannot be trusted" "不可信" || fail "passwd beside the $planted undo file said: $(cat log.err)"
    cmp a.bin.zlv original.zlv || fail "passwd beside the $planted undo file changed the container"
    [ -L a.bin.zlv.rekey-undo ] || [ -f a.bin.zlv.rekey-undo ] || fail "the $planted undo file went"
  done
  rm -f a.bin.zlv.rekey-undo

  # A read-only container with an undo file of its owner's: the change says it is read-only.
  cp forged.undo a.bin.zlv.rekey-undo
  chmod 0600 a.bin.zlv.rekey-undo
  chmod 0444 a.bin.zlv
  : >log.err
  expect 1 zlv passwd --password-file pw --new-password-file new a.bin.zlv
  said "read-only" "只读" || fail "passwd on a read-only container with an undo file said: $(cat log.err)"
  chmod 0644 a.bin.zlv
  rm -f a.bin.zlv.rekey-undo

  # A change held still between its writes (strace stops it at its third flush): check says a
  # change is in progress, not that one was interrupted; the change then ends well.
  if command -v strace >/dev/null && strace -qq -o /dev/null true 2>/dev/null; then
    # LeakSanitizer cannot work under ptrace: an AddressSanitizer build checks no leaks here.
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
      strace -f -o passwd.trace -e trace=fsync -e inject=fsync:signal=STOP:when=3 \
      env -u LC_ALL -u LC_MESSAGES LANG="$zlv_locale" "$ZLV" passwd -q --password-file pw --new-password-file new a.bin.zlv \
      >passwd.out 2>passwd.err &
    local tracer=$! changer=""
    deadline=$((SECONDS + 120))
    # strace's own line says when the stop is there: the state a traced process shows ("t") is
    # the same at every system call strace looks at on its way, and a check at one of those met
    # the container in use with no undo file yet.
    until grep -q 'stopped by SIGSTOP' passwd.trace 2>/dev/null; do
      kill -0 "$tracer" 2>/dev/null || { cat passwd.err >&2; fail "the traced change ended before its third flush"; }
      ((SECONDS < deadline)) || { pkill -KILL -P "$tracer"; fail "the traced change never stopped at its third flush"; }
      sleep 0.05
    done
    changer=$(pgrep -P "$tracer" | head -1)
    : >log.err
    expect 1 zlv check --password-file new a.bin.zlv
    # A held change left behind would stay stopped for good.
    said "being changed right now" "正在修改中" || { kill -KILL "$changer"; fail "check during a change said: $(cat log.err)"; }
    kill -CONT "$changer"
    wait "$tracer" || { cat passwd.err >&2; fail "the change held still did not end well"; }
    expect 0 zlv check -q --password-file new a.bin.zlv
  else
    echo "skipped: a change in progress needs strace"
  fi
}

case "$section" in
  round_trip | chinese | passwd | stored_names | weak_passwords | ctrl_c | language | read_only | cross_platform | \
    secrets_in_memory | neighbours)
    "$section" ;;
  *) fail "unknown section $section" ;;
esac
echo "ok: $section"
