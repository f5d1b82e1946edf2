#!/usr/bin/env bash
# Watching containers without decrypting them to disk, as a user does it: zlv cat into a pipe,
# zlv mount with FUSE 3 and ordinary tools reading the mounted files.
#   zlv_watch.sh SECTION
# Environment: ZLV the program; ZLV_RUNNER what runs it (tools/wine-run for zlv.exe, else empty).
# Exit status 77 means the section was skipped (CTest shows it as skipped).
set -euo pipefail

section=${1:?section}
scratch=$(realpath "$(mktemp -d "${TMPDIR:-/tmp}/zlv-watch.XXXXXX")")
mounted=()
cleanup() {
  for point in "${mounted[@]}"; do is_mounted "$point" && unmount "$point"; done
  rm -rf "$scratch"
}
trap cleanup EXIT
cd "$scratch"

zlv() { ${ZLV_RUNNER:+"$ZLV_RUNNER"} "$ZLV" "$@"; }
fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*" >&2; exit 77; }

# Mount points are folders in the scratch folder, named from there; nothing here looks into them.
is_mounted() { awk -v p="$scratch/$1" '$2 == p { found = 1 } END { exit !found }' /proc/self/mounts; }
unmount() { fusermount3 -u "$1" 2>/dev/null || umount "$1"; }

# The state of a folder that a mount must leave as it found it.
folder_state() { stat -c '%a %u %g %Y' "$1"; ls -A "$1"; }

# Mounting needs the FUSE device, and either root or the setuid helper fusermount3.
require_fuse() {
  [ -z "${ZLV_RUNNER:-}" ] || skip "zlv mount is built for Linux only"
  "$ZLV" mount --password-file /dev/null x . 2>&1 | grep -q FUSE && skip "this zlv was built without FUSE 3"
  [ -c /dev/fuse ] || skip "there is no /dev/fuse here"
  [ -r /dev/fuse ] && [ -w /dev/fuse ] || skip "/dev/fuse is not readable and writable for $(id -un)"
  [ "$(id -u)" = 0 ] || command -v fusermount3 >/dev/null || skip "not root and no fusermount3"
}

# Ends every request that the mount on a folder has not answered, as the end of zlv would if it
# could end: through FUSE's control file system (root only). A request stuck in the kernel keeps
# even a killed zlv from ending.
abort_mount() {
  local device
  device=$(awk -v p="$scratch/$1" '$5 == p { print $3 }' /proc/self/mountinfo)
  [ -n "$device" ] || return 0
  mountpoint -q /sys/fs/fuse/connections || mount -t fusectl none /sys/fs/fuse/connections 2>/dev/null || true
  echo 1 >"/sys/fs/fuse/connections/${device#*:}/abort" 2>/dev/null || true
}

# Starts a first mount; where the system refuses it (FUSE's own message, as in a container
# without the right to mount), the section is skipped with that message.
mount_or_skip() {
  local status=0
  zlv mount --background "$@" >mount.out 2>mount.err || status=$?
  if [ "$status" != 0 ]; then
    grep -Eq '^(fuse|fusermount3?):' mount.err && skip "mounting is refused here: $(grep -E '^fuse' mount.err | head -1)"
    cat mount.err >&2
    fail "zlv mount ended with status $status"
  fi
}

cat_pipe() {
  printf 'secret\n' >pw
  head -c 3000017 /dev/urandom >movie.avi
  zlv encrypt -q --password-file pw movie.avi
  zlv cat --password-file pw movie.avi.zlv | cmp - movie.avi || fail "cat differs from the plain file"
  zlv cat --password-file pw --offset 1048570 --length 20 movie.avi.zlv >range.bin
  dd if=movie.avi iflag=skip_bytes,count_bytes skip=1048570 count=20 status=none | cmp - range.bin ||
    fail "the range differs"
  local status=0
  zlv cat --password-file pw --offset 3000018 movie.avi.zlv >/dev/null 2>err.txt || status=$?
  [ "$status" = 2 ] || fail "an offset past the end gave status $status, not 2"
  # A reader that stops early ends zlv without a message.
  status=0
  { zlv cat --password-file pw movie.avi.zlv 2>err.txt || echo $? >status.txt; } | head -c 10 >/dev/null
  [ ! -s err.txt ] || { cat err.txt >&2; fail "a closed pipe gave a message"; }
  [ "$(cat status.txt 2>/dev/null)" = 1 ] || fail "a closed pipe did not end zlv with status 1"
}

# Two containers, one with a Chinese stored name made under code page 936, mounted in the
# background over a folder that holds a file of its own.
mount_files() {
  require_fuse
  printf 'secret\n' >pw
  head -c 5000000 /dev/urandom >movie.avi
  head -c 20481 /dev/urandom >'中文视频.mkv'
  zlv encrypt -q --password-file pw movie.avi
  zlv encrypt -q --codepage 936 --password-file pw '中文视频.mkv'
  mkdir mnt && echo mine >mnt/own.txt && touch -d '2001-01-01' mnt
  local before
  before=$(folder_state mnt)
  mounted+=(mnt)
  mount_or_skip --codepage 936 --password-file pw movie.avi.zlv '中文视频.mkv.zlv' mnt
  is_mounted mnt || fail "nothing is mounted on mnt"
  cmp mnt/movie.avi movie.avi || fail "the mounted movie.avi differs"
  cmp 'mnt/中文视频.mkv' '中文视频.mkv' || fail "the mounted Chinese-named file differs"
  for skip in 0 1 7 1234 4882; do
    cmp <(dd if=mnt/movie.avi bs=1024 skip=$skip count=3 status=none) \
        <(dd if=movie.avi bs=1024 skip=$skip count=3 status=none) || fail "dd skip=$skip differs"
  done
  ls -l mnt >ls.txt
  grep -Eq '^-r--r--r-- .* 5000000 .* movie\.avi$' ls.txt || { cat ls.txt >&2; fail "ls -l shows movie.avi wrong"; }
  grep -Eq '^-r--r--r-- .* 20481 .* 中文视频\.mkv$' ls.txt || { cat ls.txt >&2; fail "ls -l shows the Chinese name wrong"; }
  [ "$(ls mnt | wc -l)" = 2 ] || fail "the mount shows other files than the two containers"
  ! (echo x >>mnt/movie.avi) 2>write.err || fail "a write into a mounted file succeeded"
  grep -q 'Read-only file system' write.err || fail "a write was not refused as read-only: $(cat write.err)"
  ! touch mnt/new.txt 2>/dev/null || fail "a new file could be created"
  ! chmod 666 mnt/movie.avi 2>/dev/null || fail "chmod succeeded"
  ! mv mnt/movie.avi mnt/other.avi 2>/dev/null || fail "rename succeeded"
  unmount mnt
  ! is_mounted mnt || fail "still mounted after the unmount"
  [ "$(folder_state mnt)" = "$before" ] || fail "the mount point was not left as it was"
  cmp movie.avi <(zlv cat --password-file pw movie.avi.zlv) || fail "the container changed"
}

# Mounts the containers on mnt in the foreground, its messages going to err.txt, and waits until
# FILE shows there (with FILE empty, only until mnt is mounted): mount_in_foreground FILE
# CONTAINER... pid is zlv's.
mount_in_foreground() {
  local file=$1
  shift
  mkdir -p mnt
  mounted+=(mnt)
  "$ZLV" mount --password-file pw "$@" mnt >out.txt 2>err.txt &
  pid=$!
  for _ in $(seq 400); do
    is_mounted mnt && { [ -z "$file" ] || [ -e "mnt/$file" ]; } && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if ! is_mounted mnt; then
    # A mount that still runs without having mounted is ended first: waiting for it could last for ever.
    if kill -0 "$pid" 2>/dev/null; then
      abort_mount mnt
      kill -KILL "$pid" 2>/dev/null || true
    fi
    wait "$pid" || true
    grep -Eq '^(fuse|fusermount3?):' err.txt && skip "mounting is refused here: $(grep -E '^fuse' err.txt | head -1)"
    cat err.txt >&2
    fail "zlv mount never mounted"
  fi
}

# Gives the foreground mount (pid) Ctrl+C and waits for it to end, a minute at most; its exit
# status goes to status. A mount still running then is ended under it, and the section fails.
stop_mount() {
  kill -INT "$pid" 2>/dev/null || true
  local deadline=$((SECONDS + 60))
  while kill -0 "$pid" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.05; done
  if kill -0 "$pid" 2>/dev/null; then
    abort_mount mnt
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    fail "zlv mount still ran 60 s after Ctrl+C"
  fi
  status=0
  wait "$pid" || status=$?
}

# In the foreground Ctrl+C unmounts and ends zlv cleanly.
mount_ctrl_c() {
  require_fuse
  printf 'secret\n' >pw
  head -c 100000 /dev/urandom >a.bin
  zlv encrypt -q --password-file pw a.bin
  local pid status=0
  mount_in_foreground a.bin a.bin.zlv
  cmp mnt/a.bin a.bin || fail "the mounted file differs"
  stop_mount
  [ "$status" = 0 ] || { cat err.txt >&2; fail "exit status $status after Ctrl+C, not 0"; }
  ! is_mounted mnt || fail "still mounted after Ctrl+C"
  [ -z "$(ls -A mnt)" ] || fail "the mount point is not empty after Ctrl+C"
  grep -qE "unmounted|已卸载" err.txt || fail "no message about the unmount"
}

# The kernel keeps a mounted file's contents between opens; a container changed or replaced
# under the mount must still never be served from that cache. Another container of the same key
# is read anew; one of another key cannot be read until it is mounted again.
mount_replaced() {
  require_fuse
  printf 'secret\n' >pw
  head -c 300000 /dev/urandom >a.bin
  zlv encrypt -q --password-file pw a.bin
  local pid
  mount_in_foreground a.bin a.bin.zlv
  cmp mnt/a.bin a.bin || fail "the mounted file differs"
  mkdir versions
  cp a.bin.zlv versions/0.zlv
  cp a.bin.zlv changed.zlv
  printf 'sixteen bytes!!!' | dd of=changed.zlv bs=1 seek=1628 conv=notrunc status=none
  mv changed.zlv a.bin.zlv
  zlv cat --password-file pw a.bin.zlv >expected.bin
  cmp -s expected.bin a.bin && fail "the changed container still holds the same plain bytes"
  cmp mnt/a.bin expected.bin || fail "a container replaced under the mount was served from the cache"
  grep -q "a.bin.zlv: changed while mounted" err.txt || { cat err.txt >&2; fail "no message about the change"; }
  head -c 300000 /dev/urandom >b.bin
  zlv encrypt -q --password-file pw b.bin
  mv b.bin.zlv a.bin.zlv
  ! cat mnt/a.bin >/dev/null 2>&1 || fail "a container of another key was read with the key of the one before"
  grep -q "no longer opens" err.txt || { cat err.txt >&2; fail "no message about the container of another key"; }
  # Past the kernel's longest keeping of a file's attributes, which it then asks for anew while
  # no reader of the container is current: the next open must not read the size it got then (0).
  sleep 1.2
  changes_in_place
  local status=0
  stop_mount
  [ "$status" = 0 ] || { cat err.txt >&2; fail "exit status $status after Ctrl+C, not 0"; }
}

# The container of the running mount (pid) rewritten in place, again and again: the same inode and
# size, another time, the same key. Each open serves the bytes of the time; the readers of
# superseded versions go with their last handle, so the mount's descriptors do not grow; a mount
# short of descriptors says so, and reads again once it has them. versions/0.zlv holds the
# container the mount began with.
changes_in_place() {
  cp versions/0.zlv versions/1.zlv
  printf 'sixteen bytes!!!' | dd of=versions/1.zlv bs=1 seek=1628 conv=notrunc status=none
  local i inode before after base
  cp versions/0.zlv a.bin.zlv
  cmp -s mnt/a.bin a.bin || fail "the container of the mount's key, back in place, was served wrong: $(cmp mnt/a.bin a.bin 2>&1)"
  inode=$(stat -c %i a.bin.zlv)
  before=$(ls "/proc/$pid/fd" | wc -l)
  base=$(date +%s)
  for i in $(seq 40); do
    dd if="versions/$((i % 2)).zlv" of=a.bin.zlv conv=notrunc status=none
    touch -d "@$((base + i))" a.bin.zlv
    [ "$(stat -c %i a.bin.zlv)" = "$inode" ] || fail "the container was not changed in place"
    # Every open looks at the container; the bytes are compared at the first and the last change.
    if ((i == 1 || i == 40)); then
      zlv cat --password-file pw "versions/$((i % 2)).zlv" >expected.bin
      cmp -s mnt/a.bin expected.bin || fail "change $i in place was served wrong: served $(stat -c "%i %s %Y" a.bin.zlv), $(cmp mnt/a.bin expected.bin 2>&1)"
    else
      cat mnt/a.bin >/dev/null
    fi
  done
  after=$(ls "/proc/$pid/fd" | wc -l)
  ((after <= before + 1)) || fail "the mount held $before descriptors before 40 changes and $after after"
  command -v prlimit >/dev/null || { echo "skipped: a mount short of descriptors needs prlimit"; return; }
  # A descriptor takes the lowest free number, which the limit then puts out of reach.
  local lowest=0 soft
  soft=$(prlimit --pid "$pid" --nofile --noheadings --output SOFT)
  while [ -e "/proc/$pid/fd/$lowest" ]; do lowest=$((lowest + 1)); done
  : >err.txt
  prlimit --pid "$pid" --nofile="$lowest:"
  touch -d "@$((base + 100))" a.bin.zlv
  ! cat mnt/a.bin >/dev/null 2>&1 || fail "the mount read a changed container without a descriptor to open it with"
  grep -qE "too many open files|打开的文件过多" err.txt || { cat err.txt >&2; fail "the lack of descriptors was not said as such"; }
  ! grep -q "no longer opens" err.txt || fail "a lack of descriptors was taken for another key"
  prlimit --pid "$pid" --nofile="$soft:"
  cmp -s mnt/a.bin expected.bin || fail "the mount did not read again once it had descriptors"
}

# A mount over the very folder that holds its containers, one named directly and one through a
# link: the mount still reaches both under it, and answers. (It used to look a container up by
# its path, in itself, and wait on itself for ever; whatever touched the mount then hung too.)
mount_over_its_folder() {
  require_fuse
  printf 'secret\n' >pw
  head -c 300000 /dev/urandom >a.bin
  head -c 200000 /dev/urandom >b.bin
  mkdir mnt
  zlv encrypt -q --password-file pw -o mnt a.bin b.bin
  ln -s mnt/b.bin.zlv link.zlv
  local pid reader status=0
  mount_in_foreground "" mnt/a.bin.zlv link.zlv
  # A look the mount does not answer stays stuck: after 30 s the mount is ended under it.
  { [ "$(ls mnt | tr '\n' ' ')" = "a.bin b.bin " ] && cmp mnt/a.bin a.bin && cmp mnt/b.bin b.bin; } >reader.txt 2>&1 &
  reader=$!
  for _ in $(seq 300); do
    kill -0 "$reader" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$reader" 2>/dev/null; then
    abort_mount mnt
    kill -KILL "$pid" 2>/dev/null || true
    wait "$reader" || true
    fail "the mount did not answer within 30 s"
  fi
  wait "$reader" || { cat reader.txt >&2; fail "the mount over the containers' folder shows them wrong"; }
  stop_mount
  [ "$status" = 0 ] || { cat err.txt >&2; fail "exit status $status after Ctrl+C, not 0"; }
  cmp a.bin <(zlv cat --password-file pw mnt/a.bin.zlv) || fail "the container is not as it was after the unmount"
}

# A format-2 container with one byte changed in its second chunk: no byte of that chunk reaches
# anyone. zlv cat gives at most the first chunk, then stops saying where; the mount answers a read
# of the damaged chunk with an I/O error and still serves the chunk before it.
damaged_strong() {
  require_fuse
  printf 'secret\n' >pw
  head -c 200000 /dev/urandom >movie.avi
  zlv encrypt -q --format 2 --cost 1,64,1 --password-file pw movie.avi
  # The header and the enciphered name take 132 + 9 bytes, the first chunk 65,552: 70,000 is in the second.
  # Every bit of the byte flipped: a byte written over it could be the one already there.
  local byte
  byte=$(od -An -tu1 -j 70000 -N 1 movie.avi.zlv)
  printf "\\$(printf %03o $((255 - byte)))" | dd of=movie.avi.zlv bs=1 seek=70000 conv=notrunc status=none
  local status=0
  zlv cat --password-file pw movie.avi.zlv >out.bin 2>err.txt || status=$?
  [ "$status" != 0 ] || fail "zlv cat of a damaged container ended with status 0"
  grep -q "damaged at plain offset 65536" err.txt || { cat err.txt >&2; fail "zlv cat did not say where the damage is"; }
  local given
  given=$(stat -c %s out.bin)
  ((given <= 65536)) && cmp -s out.bin <(head -c "$given" movie.avi) ||
    fail "zlv cat gave $given bytes, not only plain bytes of the first chunk"
  mount_in_foreground movie.avi movie.avi.zlv
  cmp -s <(head -c 65536 mnt/movie.avi) <(head -c 65536 movie.avi) || fail "the mount served the first chunk wrong"
  ! dd if=mnt/movie.avi of=/dev/null bs=65536 skip=1 count=1 status=none 2>dd.err ||
    fail "the mount served the damaged chunk"
  grep -q "Input/output error" dd.err || fail "the damaged chunk's read failed otherwise: $(cat dd.err)"
  stop_mount
}

case "$section" in
  cat_pipe | mount_files | mount_ctrl_c | mount_replaced | mount_over_its_folder | damaged_strong) "$section" ;;
  *) fail "unknown section $section" ;;
esac
echo "ok: $section"
