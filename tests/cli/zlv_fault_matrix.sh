#!/usr/bin/env bash
# zlv under faults: encrypt, decrypt and passwd with the output disk full before the header, in
# the data and at the end; an output folder that is read-only or missing; an output path that is
# a folder or a link to /dev/full; a source that is a folder, disappears or shrinks; Ctrl+C at
# random moments. Every cell runs three files whose second meets the fault, and checks that each
# source is byte for byte what it was, that no partial output remains, that the failure is
# reported with its message and a nonzero exit status, and that earlier outputs are whole.
#   zlv_fault_matrix.sh SECTION
# Environment as for zlv_end_to_end.sh: ZLV the program, ZLV_RUNNER what runs it (tools/wine-run
# for zlv.exe), ZLV_LANGUAGE the language zlv speaks (en or zh); under Wine also ZLV_CTRL_C,
# console_ctrl_c.exe, for the Ctrl+C rounds. Paths given to zlv are relative to the scratch
# folder, so that zlv.exe under Wine sees them too. Mounting the small disks needs root; exit
# status 77 means the section was skipped.
set -euo pipefail

section=${1:?section}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zlv-faults.XXXXXX")
mounts=()
loops=()
cleanup() {
  for mount in "${mounts[@]}"; do umount "$mount" 2>/dev/null || true; done
  for loop in "${loops[@]}"; do losetup -d "$loop" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT
cd "$scratch"

fail() { echo "FAIL [$cell]: $*" >&2; exit 1; }
skip() { echo "SKIP: $*" >&2; exit 77; }
cell=setup
under_wine() { [ -n "${ZLV_RUNNER:-}" ]; }

case ${ZLV_LANGUAGE:=en} in
  en) zlv_locale=C.UTF-8 ;;
  zh) zlv_locale=zh_CN.UTF-8 ;;
  *) fail "unknown language $ZLV_LANGUAGE" ;;
esac
# zlv in the run's language: natively through the locale variables, under Wine through the
# locale the Wine runner gives Wine. env execs, so a background zlv's $! is zlv itself.
zlv_command=(env -u LC_ALL -u LC_MESSAGES LANG="$zlv_locale" ZELVOR_WINE_LOCALE="$zlv_locale"
             ${ZLV_RUNNER:+"$ZLV_RUNNER"} "$ZLV")
zlv() { "${zlv_command[@]}" "$@"; }

# Runs zlv and checks its exit status: expect STATUS ARGS... Its output is kept in last.out and
# last.err for said.
expect() {
  local want=$1 status=0
  shift
  zlv "$@" >last.out 2>last.err || status=$?
  cat last.err >>all.err
  [ "$status" = "$want" ] || { cat last.err >&2; fail "exit status $status, not $want: zlv $*"; }
}
# said ENGLISH CHINESE: zlv said the message in the run's language.
said() {
  local text=$1
  [ "$ZLV_LANGUAGE" = zh ] && text=$2
  grep -qF -- "$text" last.err || { cat last.err >&2; fail "zlv did not say: $text"; }
}
# How many lines zlv said with the text in the run's language: lines_saying ENGLISH CHINESE.
lines_saying() {
  local text=$1
  [ "$ZLV_LANGUAGE" = zh ] && text=$2
  grep -cF -- "$text" last.err || true
}
# The name of the second source, which meets the fault: second_name MODE.
second_name() { echo "f1$([ "$1" = decrypt ] && echo .zlv)"; }

# Starts zlv in the background (env and wine-run exec, so $! is zlv itself), for cells that act
# while it runs: begin ARGS...; then finish STATUS.
begin() {
  "${zlv_command[@]}" "$@" >last.out 2>last.err &
  running=$!
}
finish() {
  local want=$1 status=0
  wait "$running" || status=$?
  cat last.err >>all.err
  [ "$status" = "$want" ] || { cat last.err >&2; fail "exit status $status, not $want"; }
}
# zlv as the Ctrl+C rounds run it. Natively Ctrl+C is a SIGINT, as a terminal sends it. Under
# Wine zlv.exe runs inside console_ctrl_c.exe (ZLV_CTRL_C), which gives it Ctrl+C as Windows does
# once the file ctrl-c.now appears: Wine's own SIGINT handler starts a thread from inside the
# signal handler and, about once in a hundred Ctrl+Cs to a program busy with files, hangs the
# process in Wine's code, whatever the program. A direct command, so that $! is what runs zlv.
if under_wine; then
  interruptible_zlv=(env -u LC_ALL -u LC_MESSAGES LANG="$zlv_locale" ZELVOR_WINE_LOCALE="$zlv_locale" "$ZLV_RUNNER"
                     "${ZLV_CTRL_C:-}" ctrl-c.now "Z:${ZLV//\//\\}")
else
  interruptible_zlv=("${zlv_command[@]}")
fi
# Milliseconds since the epoch, without starting a process.
now_ms() { echo $((${EPOCHREALTIME/[.,]/} / 1000)); }
# Starts zlv and gives it Ctrl+C delay milliseconds later: interrupt_after DELAY_MS ARGS...
# When zlv ends before that, ended_ms says after how long (to within 10 ms); else it is empty.
interrupt_after() {
  local delay=$1 start
  shift
  rm -f ctrl-c.now
  start=$(now_ms)
  "${interruptible_zlv[@]}" "$@" >last.out 2>last.err &
  running=$!
  ended_ms=
  while (($(now_ms) - start < delay)); do
    kill -0 "$running" 2>/dev/null || { ended_ms=$(($(now_ms) - start)); break; }
    sleep 0.01
  done
  if under_wine; then
    : >ctrl-c.now
  else
    kill -INT "$running" 2>/dev/null || true
  fi
}

# Under Wine, whether the Ctrl+C reached zlv.exe: delivered STATUS. When Wine never started the
# Ctrl+C thread in it, console_ctrl_c.exe ended zlv.exe by force and exited with 125 (Wine made
# the thread inside a signal handler and broke zlv.exe's Unix heap; see console_ctrl_c.cpp): no
# code of zlv's ran for the Ctrl+C, so the round says nothing of zlv. It says so, sets round_end
# to not_delivered and returns 1, and the round is drawn again.
delivered() {
  under_wine && [ "$1" = 125 ] || return 0
  echo "note: $cell: $(grep -h '^console_ctrl_c:' last.err | tail -n 1)"
  grep -h 'Fatal glibc error' last.err || true
  round_end=not_delivered
  return 1
}
# Waits for the zlv interrupt_after started, Ctrl+C sent delay ms after its start. A run
# that has not ended two minutes later hangs: it is ended and the cell fails, saying when the
# Ctrl+C came, instead of the section waiting out its time-out with nothing said.
await_interrupted() {
  local delay=$1
  for _ in $(seq 1200); do
    kill -0 "$running" 2>/dev/null || { wait "$running"; return; }
    sleep 0.1
  done
  kill -KILL "$running" 2>/dev/null || true
  wait "$running" 2>/dev/null || true
  fail "zlv still ran 120 s after the Ctrl+C sent $delay ms after its start"
}
# Waits until a file exists and is not empty, that is until the job writing it has begun.
await_output() {
  for _ in $(seq 1500); do
    [ -s "$1" ] && return 0
    sleep 0.02
  done
  kill "$running" 2>/dev/null || true
  fail "$1 never appeared"
}

# How long an uninterrupted run of zlv ARGS... takes, run as the Ctrl+C rounds run it, in
# milliseconds, and a random moment within such a run after zlv has started, in milliseconds.
# A Ctrl+C that reaches zlv.exe under Wine before its entry point ends it with status 0 and
# nothing done, which no program can prevent; started_ms keeps the moments clear of that.
run_time_ms() {
  local start
  under_wine && [ -z "${ZLV_CTRL_C:-}" ] && fail "ZLV_CTRL_C does not name console_ctrl_c.exe"
  start=$(date +%s%N)
  rm -f ctrl-c.now
  "${interruptible_zlv[@]}" "$@" >/dev/null 2>&1 || true
  echo $((($(date +%s%N) - start) / 1000000 + 1))
}
# The earliest moment for a Ctrl+C: well after zlv's start-up (natively twice a whole run of
# zlv --version; under Wine, where most of such a run is starting the two Wine processes, once).
started_ms() { echo $(($(under_wine && echo 1 || echo 2) * $(run_time_ms --version))); }
random_moment() {
  local started=$1 whole=$2
  ((whole > 0)) || whole=1
  ((started < whole)) || started=$((whole / 2))
  echo $((started + RANDOM % (whole - started)))
}
# interrupted STATUS DONE ALL: after Ctrl+C, zlv either finished everything (0) or was
# interrupted (130) and says so. Under Wine a Ctrl+C that comes before zlv.exe's entry point ends
# it with status 0 and nothing done; the moments are chosen to avoid that, and when a busy or
# quiet machine moves start-up anyway, only "nothing done" is accepted with status 0. Sets
# round_end to what the round was: interrupted, finished_first or before_entry.
interrupted() {
  case $1 in
    0)
      round_end=finished_first
      if [ "$2" != "$3" ]; then
        under_wine && [ "$2" = 0 ] || fail "exit status 0 after doing $2 of $3"
        echo "note: $cell: Ctrl+C reached zlv.exe before its entry point (status 0, nothing done)"
        round_end=before_entry
      fi
      ;;
    130)
      said "zlv: interrupted" "zlv: 已中断"
      round_end=interrupted
      ;;
    *) cat last.err >&2; fail "exit status $1 after Ctrl+C" ;;
  esac
}
# Ctrl+C rounds until ROUNDS of them have really interrupted zlv (exit status 130):
#   interrupted_rounds WHAT ROUNDS EARLIEST_MS WHOLE_RUN_MS ROUND_COMMAND ARGS...
# ROUND_COMMAND ARGS... ROUND DELAY_MS runs one round with its Ctrl+C DELAY_MS after zlv's start
# and sets round_end. A round whose run ended first checks nothing of an interruption: it is
# drawn again, and when the run ended before its Ctrl+C was even sent, from moments before the
# time that run took (a loaded machine measures the whole run longer than later runs take).
# One that came before zlv.exe's entry point is drawn again from moments after it. At most
# three draws per round; a mode with no interrupted round at all fails. One whose Ctrl+C Wine never
# delivered (delivered) is drawn again as it was.
interrupted_rounds() {
  local what=$1 rounds=$2 earliest=$3 latest=$4 draws=0 hits=0 undelivered=0 delay
  shift 4
  while ((hits < rounds && draws < 3 * rounds)); do
    draws=$((draws + 1))
    delay=$(random_moment "$earliest" "$latest")
    round_end=
    "$@" "$draws" "$delay"
    case $round_end in
      interrupted) hits=$((hits + 1)) ;;
      finished_first)
        # Only a run seen ending before its Ctrl+C says how long runs take now; one that took
        # the Ctrl+C and still finished everything is merely drawn again.
        [ -z "$ended_ms" ] || latest=$ended_ms
        ((earliest < latest)) || earliest=$((latest / 2))
        ;;
      before_entry)
        earliest=$((delay + 1))
        ((earliest < latest)) || latest=$((2 * earliest))
        ;;
      not_delivered) undelivered=$((undelivered + 1)) ;;
      *) fail "round $draws said nothing of how it ended" ;;
    esac
  done
  cell="$what Ctrl+C"
  ((hits > 0)) || fail "no round interrupted zlv in $draws draws: Wine never delivered $undelivered Ctrl+Cs, zlv ended before the others"
  ((hits == rounds)) || echo "note: $cell: $hits of $rounds rounds interrupted zlv in $draws draws"
  echo "ok: $cell: $hits rounds interrupted zlv, in $draws draws"
}

mount_tmpfs() {
  mkdir -p "$1"
  mount -t tmpfs -o "$2" zlv-faults "$1" 2>/dev/null || skip "cannot mount a tmpfs here (needs root and the right to mount)"
  mounts+=("$scratch/$1")
}

printf 'pw\n' >pw
printf 'new\n' >new

# make_sources MODE SIZE0 SIZE1 SIZE2: plain files plain/f0..f2 (sizes from 16 MiB up are sparse
# with a random tail) and the sources of MODE in src/: copies of the plain files, or containers
# f0.zlv... that hold them. The plain files stay as they are, to compare with; the sources' sums
# go to before.sum.
make_sources() {
  local mode=$1 i=0
  shift
  rm -rf plain src out verify
  mkdir -p plain src out verify
  for size in "$@"; do
    if ((size >= 16 << 20)); then
      truncate -s $((size - 16)) "plain/f$i"
      head -c 16 /dev/urandom >>"plain/f$i"
    else
      head -c "$size" /dev/urandom >"plain/f$i"
    fi
    i=$((i + 1))
  done
  if [ "$mode" = decrypt ]; then
    expect 0 encrypt -q --password-file pw -o src plain/f0 plain/f1 plain/f2
  else
    cp --sparse=always plain/f0 plain/f1 plain/f2 src/
  fi
  sha256sum $(sources "$mode") >before.sum
}
sources() { if [ "$1" = encrypt ]; then echo src/f0 src/f1 src/f2; else echo src/f0.zlv src/f1.zlv src/f2.zlv; fi; }
source_of() { if [ "$1" = encrypt ]; then echo "src/f$2"; else echo "src/f$2.zlv"; fi; }
output_name() { if [ "$1" = encrypt ]; then echo "f$2.zlv"; else echo "f$2"; fi; }

# The sources, but for those the cell changed itself, are what they were.
sources_unchanged() {
  awk -v changed="${1:-}" '$2 != changed' before.sum | sha256sum --quiet -c - >/dev/null 2>&1 || fail "a source changed"
}
# whole MODE FOLDER I [NAME]: the output of file I in FOLDER is there and holds plain/fI.
whole() {
  local mode=$1 folder=$2 i=$3 name=${4:-$(output_name "$1" "$3")}
  [ -f "$folder/$name" ] || fail "no output $folder/$name"
  if [ "$mode" = encrypt ]; then
    rm -rf verify/*
    zlv decrypt -q --password-file pw -o verify "$folder/$name" >/dev/null 2>&1 || fail "$folder/$name does not decrypt"
    cmp -s "plain/f$i" "verify/f$i" || fail "$folder/$name does not hold f$i"
  else
    cmp -s "plain/f$i" "$folder/$name" || fail "$folder/$name is not f$i"
  fi
}
# listing FOLDER NAMES...: the folder holds exactly these names.
listing() {
  local folder=$1
  shift
  [ "$(ls -A "$folder" | sort | tr '\n' ' ')" = "$(printf '%s\n' "$@" | sed '/^$/d' | sort | tr '\n' ' ')" ] ||
    fail "$folder holds: $(ls -A "$folder" | tr '\n' ' '), not: $*"
}
run_batch() {
  local mode=$1 status=$2 folder=$3
  shift 3
  expect "$status" "$mode" -q --password-file pw -o "$folder" "$@" $(sources "$mode")
}

# A full disk: a filler leaves one page for the first output and PAGES for the second. The run
# ends with the disk message; the second's partial output goes, the third is not taken.
disk_full() {
  for mode in encrypt decrypt; do
    local last=65504
    [ "$mode" = decrypt ] && last=65546  # the last of four buffers finds no room
    for point in "before_the_header 0 5000" "in_the_data 2 300000" "at_the_end 16 $last"; do
      set -- $point
      cell="$mode disk full $1"
      make_sources "$mode" 1000 "$3" 1000
      mount_tmpfs "disk-$mode-$1" size=128k
      head -c $(((32 - 1 - $2) * 4096)) /dev/zero >"disk-$mode-$1/filler"
      run_batch "$mode" 1 "disk-$mode-$1"
      said "$(second_name "$mode"): the disk is full; stopped" "$(second_name "$mode"): 磁盘空间不足"
      listing "disk-$mode-$1" filler "$(output_name "$mode" 0)"
      whole "$mode" "disk-$mode-$1" 0
      sources_unchanged
      echo "ok: $cell"
    done
  done
}

# No folder to write to: read-only (a read-only mount stops root too), or missing.
output_folder() {
  mount_tmpfs read-only ro,size=64k
  for mode in encrypt decrypt; do
    make_sources "$mode" 1000 5000 1000
    cell="$mode output folder read-only"
    run_batch "$mode" 1 read-only
    [ "$(lines_saying ": permission denied; file left out" "：没有权限，该文件将会被忽略")" = 3 ] ||
      { cat last.err >&2; fail "not every file was reported"; }
    listing read-only
    sources_unchanged
    echo "ok: $cell"
    cell="$mode output folder missing"
    run_batch "$mode" 2 missing
    said "missing: no such folder" "missing: 文件夹不存在"
    [ ! -e missing ] || fail "the missing folder was made"
    sources_unchanged
    echo "ok: $cell"
  done
}

# An output path taken by a folder or by a link to /dev/full: without an answer the file fails,
# --overwrite cannot delete a folder and replaces only the link, --keep-both takes a new name.
output_taken() {
  for mode in encrypt decrypt; do
    local taken
    taken=$(output_name "$mode" 1)
    for answer in none --overwrite --keep-both; do
      cell="$mode output path is a folder, $answer"
      make_sources "$mode" 1000 5000 1000
      mkdir "out/$taken"
      echo kept >"out/$taken/kept"
      local options=()
      [ "$answer" = none ] || options=("$answer")
      run_batch "$mode" $([ "$answer" = --keep-both ] && echo 0 || echo 1) out "${options[@]}"
      [ "$answer" = none ] && said ": already exists; file left out" ": 文件已经存在，该文件将会被忽略"
      [ "$answer" = --overwrite ] && said ": cannot replace it: " ": 覆盖文件失败："
      [ "$(cat "out/$taken/kept")" = kept ] || fail "the folder lost its file"
      listing out "$(output_name "$mode" 0)" "$taken" "$(output_name "$mode" 2)" \
        "$([ "$answer" = --keep-both ] && output_name "$mode" "1(1)")"
      whole "$mode" out 0
      whole "$mode" out 2
      [ "$answer" = --keep-both ] && whole "$mode" out 1 "$(output_name "$mode" "1(1)")"
      sources_unchanged
      echo "ok: $cell"
    done
    # Wine does not show a link to a device as a file: there the output cannot be created.
    for answer in none --overwrite; do
      cell="$mode output path is a link to /dev/full, $answer"
      make_sources "$mode" 1000 5000 1000
      ln -s /dev/full "out/$taken"
      local options=() refused
      [ "$answer" = none ] || options=("$answer")
      refused=$([ "$answer" = none ] || under_wine && echo 1 || echo 0)
      run_batch "$mode" $((refused ? 1 : 0)) out "${options[@]}"
      [ -c /dev/full ] || fail "/dev/full is no longer a device"
      if ((refused)); then
        # Under Wine the job runs under its partial name and then cannot take the link's name:
        # the file is reported as not replaced, and the batch goes on.
        if under_wine; then said ": cannot replace it: " ": 覆盖文件失败："
        else said ": already exists; file left out" ": 文件已经存在，该文件将会被忽略"; fi
        [ -L "out/$taken" ] || fail "the link was touched"
      else
        [ ! -L "out/$taken" ] || fail "the link was written through"
        whole "$mode" out 1
      fi
      whole "$mode" out 0
      whole "$mode" out 2
      sources_unchanged
      echo "ok: $cell"
    done
  done
}

# A source that is a folder, or that is gone before its turn, is reported and passed over.
source_unusable() {
  for mode in encrypt decrypt; do
    cell="$mode source is a folder"
    make_sources "$mode" 1000 5000 1000
    local second
    second=$(source_of "$mode" 1)
    rm "$second"
    mkdir "$second"
    run_batch "$mode" 1 out
    said "$(second_name "$mode"): cannot open it: it is a folder; file left out" \
      "$(second_name "$mode"): 无法打开：这是一个文件夹，该文件将会被忽略"
    listing out "$(output_name "$mode" 0)" "$(output_name "$mode" 2)"
    whole "$mode" out 0
    whole "$mode" out 2
    sources_unchanged "$second"
    echo "ok: $cell"

    # The first file is a gigabyte, so that zlv is still at it when the second goes.
    cell="$mode source gone before its turn"
    make_sources "$mode" $((1 << 30)) 5000 1000
    begin "$mode" -q --password-file pw -o out $(sources "$mode")
    await_output "out/$(output_name "$mode" 0).partial"
    rm "$(source_of "$mode" 1)"
    finish 1
    said "$(second_name "$mode"): cannot open it: no such file; file left out" \
      "$(second_name "$mode"): 无法打开：文件不存在，该文件将会被忽略"
    listing out "$(output_name "$mode" 0)" "$(output_name "$mode" 2)"
    whole "$mode" out 0
    whole "$mode" out 2
    sources_unchanged "$(source_of "$mode" 1)"
    echo "ok: $cell"
  done
}

# The second source, a gigabyte that is mostly a hole (zlv takes seconds over it), is removed or
# cut to 100 bytes while zlv is held in the middle of it.
# Removed, it is read to its end through the open handle and the output is whole; cut, the run
# ends as a read that came up short and the third file is not taken.
source_changes() {
  for mode in encrypt decrypt; do
    for change in removed cut; do
      cell="$mode source $change while read"
      make_sources "$mode" 1000 $((1 << 30)) 1000
      local second
      second=$(source_of "$mode" 1)
      begin "$mode" -q --password-file pw -o out $(sources "$mode")
      await_output "out/$(output_name "$mode" 1).partial"
      kill -STOP "$running"
      if [ "$change" = removed ]; then rm "$second"; else truncate -s 100 "$second"; fi
      kill -CONT "$running"
      if [ "$change" = removed ]; then
        finish 0
        listing out "$(output_name "$mode" 0)" "$(output_name "$mode" 1)" "$(output_name "$mode" 2)"
        whole "$mode" out 1
      else
        finish 1
        said "$(second_name "$mode"): it ended before all its data were read; stopped" \
          "$(second_name "$mode"): 文件读取不完整"
        listing out "$(output_name "$mode" 0)"
        [ "$(stat -c %s "$second")" = 100 ] || fail "the cut source changed again"
      fi
      whole "$mode" out 0
      sources_unchanged "$second"
      echo "ok: $cell"
    done
  done
}

# Ctrl+C at random moments: exit status 130; every output there is whole and the one in
# progress is gone. A round where zlv was done first (status 0) is drawn again.
interrupt() {
  local rounds=$(under_wine && echo 6 || echo 8)
  for mode in encrypt decrypt; do
    # Sparse sources long enough that every moment falls well after start-up, however fast
    # the cipher: under Wine an earlier Ctrl+C ends zlv.exe before its entry point (status 0).
    make_sources "$mode" $((64 << 20)) $((64 << 20)) $((64 << 20))
    local whole_run started
    whole_run=$(run_time_ms "$mode" -q --password-file pw -o out $(sources "$mode"))
    started=$(started_ms)
    interrupted_rounds "$mode" "$rounds" "$started" "$whole_run" interrupt_round "$mode"
  done
}
# interrupt_round MODE ROUND DELAY_MS
interrupt_round() {
  local mode=$1 round=$2 delay=$3 status=0
  cell="$mode Ctrl+C, round $round at $delay ms"
  rm -rf out && mkdir out
  interrupt_after "$delay" "$mode" -q --password-file pw -o out $(sources "$mode")
  await_interrupted "$delay" || status=$?
  delivered "$status" || return 0
  interrupted "$status" "$(ls -A out | wc -l)" 3
  local i=0
  for name in f0 f1 f2; do
    [ -e "out/$(output_name "$mode" $i)" ] && whole "$mode" out $i
    i=$((i + 1))
  done
  [ "$(ls -A out | wc -l)" -le 3 ] || fail "debris in the output folder: $(ls -A out)"
  sources_unchanged
  echo "ok: $cell (exit $status, $(ls -A out | wc -l) outputs, ${round_end//_/ })"
}

# The signals that end a run from outside (a closed terminal, kill, timeout, a logout) take
# Ctrl+C's way in the middle of a large file: exit status 128+n, nothing under the final name,
# no partial output left, the source untouched. A SIGKILL, which nothing can catch, leaves only
# the partial output, never a file under the final name.
signals() {
  under_wine && skip "POSIX signals reach zlv only natively (zlv.exe takes the console's events)"
  for mode in encrypt decrypt; do
    make_sources "$mode" $((512 << 20)) 1000 1000
    for signal in TERM:143 HUP:129 QUIT:131 KILL:137; do
      cell="$mode SIG${signal%:*}"
      rm -rf out && mkdir out
      begin "$mode" -q --password-file pw -o out "$(source_of "$mode" 0)"
      await_output "out/$(output_name "$mode" 0).partial"
      kill -s "${signal%:*}" "$running"
      finish "${signal#*:}"
      if [ "${signal%:*}" = KILL ]; then
        listing out "$(output_name "$mode" 0).partial"
      else
        said "zlv: interrupted" "zlv: 已中断"
        listing out
      fi
      sources_unchanged
      echo "ok: $cell"
    done
  done
}

# passwd rewrites only the header and the check value in place: a full disk does not stop it.
# A container it cannot open for writing is reported and left as it was; the others are changed.
passwd_faults() {
  make_sources decrypt 1000 5000 1000
  for case in full_disk read_only_mount read_only_file folder missing; do
    cell="passwd, second container: $case"
    rm -rf box && mkdir box
    cp src/f0.zlv src/f2.zlv box/
    local second=box/f1.zlv
    case $case in
      full_disk | read_only_mount)
        mount_tmpfs "disk-$case" size=64k
        cp src/f1.zlv "disk-$case/f1.zlv"
        second=disk-$case/f1.zlv
        if [ "$case" = full_disk ]; then
          head -c $((64 << 10)) /dev/zero >"disk-$case/filler" 2>/dev/null || true
        else
          mount -o remount,ro "disk-$case"
        fi
        ;;
      read_only_file)
        if under_wine; then
          echo "not run: $cell (the read-only attribute does not stop root under Wine)"
          continue
        fi
        cp src/f1.zlv box/f1.zlv
        chmod a-w box/f1.zlv
        ;;
      folder) mkdir box/f1.zlv ;;
      missing) ;;
    esac
    local before=""
    [ -f "$second" ] && before=$(sha256sum <"$second")
    if [ "$case" = full_disk ]; then
      # A change saves the bytes it replaces beside the container first: with no room for them
      # it is refused, and the container keeps its old password.
      expect 1 passwd -q --password-file pw --new-password-file new box/f0.zlv "$second" box/f2.zlv
      said "f1.zlv: read or write error: the disk is full" "f1.zlv: 磁盘写入错误：磁盘空间不足"
      [ "$(sha256sum <"$second")" = "$before" ] || fail "the refused container changed"
      [ ! -e "$second.rekey-undo" ] || fail "the refused change left its undo file"
      expect 0 check -q --password-file pw "$second"
    else
      expect 1 passwd -q --password-file pw --new-password-file new box/f0.zlv "$second" box/f2.zlv
      case $case in
        read_only_*) said "f1.zlv: read-only: cannot change its password" "f1.zlv: 只读文件：无法修改密码" ;;
        folder) said "f1.zlv: cannot open it: it is a folder" "f1.zlv: 打开失败：这是一个文件夹" ;;
        missing) said "f1.zlv: cannot open it: no such file" "f1.zlv: 打开失败：文件不存在" ;;
      esac
      [ -z "$before" ] || [ "$(sha256sum <"$second")" = "$before" ] || fail "the refused container changed"
    fi
    expect 0 check -q --password-file new box/f0.zlv box/f2.zlv
    echo "ok: $cell"
  done
}

# Ctrl+C at random moments during passwd over many containers: each opens with exactly one of
# the two passwords, and its data region and stored name are untouched.
passwd_interrupt() {
  # Enough containers that most of a run is changing them, not starting: forty, each change
  # flushed to the disk, took under 15 ms natively here and 0.1 s under Wine, so the Ctrl+C came
  # after the end in every native round.
  local count=$(under_wine && echo 200 || echo 300) rounds=$(under_wine && echo 3 || echo 6)
  head -c 40000 /dev/urandom >plain.bin
  expect 0 encrypt -q --password-file pw plain.bin
  # A change gives the same bytes every time: changed.zlv is what a whole one leaves, and it
  # differs only in the key block (bytes 12 to 27) and the check value (the last 16 bytes).
  cp plain.bin.zlv changed.zlv
  expect 0 passwd -q --password-file pw --new-password-file new changed.zlv
  expect 0 check -q --password-file new changed.zlv
  local size
  size=$(stat -c %s plain.bin.zlv)
  [ "$(stat -c %s changed.zlv)" = "$size" ] && cmp -s -n 12 changed.zlv plain.bin.zlv &&
    cmp -s -i 28 -n $((size - 44)) changed.zlv plain.bin.zlv ||
    fail "a password change touched more than the key block and the check value"
  local whole_run started
  fill_box "$count"
  whole_run=$(run_time_ms passwd -q --password-file pw --new-password-file new box/*.zlv)
  started=$(started_ms)
  interrupted_rounds passwd "$rounds" "$started" "$whole_run" passwd_interrupt_round "$count"
}
# box/c1.zlv ... box/cCOUNT.zlv, each a copy of plain.bin.zlv: fill_box COUNT
fill_box() {
  rm -rf box && mkdir box
  tee $(seq -f box/c%g.zlv "$1") <plain.bin.zlv >/dev/null
}
# Every container is left either as it was or as a whole change leaves it, byte for byte, and
# nothing else is left beside them.
# passwd_interrupt_round COUNT ROUND DELAY_MS
passwd_interrupt_round() {
  local count=$1 round=$2 delay=$3 status=0 changed=0 before after hash file
  cell="passwd Ctrl+C, round $round at $delay ms"
  fill_box "$count"
  interrupt_after "$delay" passwd -q --password-file pw --new-password-file new box/*.zlv
  await_interrupted "$delay" || status=$?
  delivered "$status" || return 0
  read -r before _ < <(sha256sum plain.bin.zlv)
  read -r after _ < <(sha256sum changed.zlv)
  while read -r hash file; do
    case $hash in
      "$before") ;;
      "$after") changed=$((changed + 1)) ;;
      *) fail "$file: neither as it was nor as a whole password change leaves it" ;;
    esac
  done < <(sha256sum box/*.zlv)
  [ "$(ls -A box | wc -l)" = "$count" ] || fail "debris beside the containers: $(ls -A box | grep -v '^c[0-9]*\.zlv$')"
  interrupted "$status" "$changed" "$count"
  echo "ok: $cell (exit $status, $changed of $count changed, ${round_end//_/ })"
}

# zlv passwd killed at each of its writes, flushes, renames and deletes in turn (strace's fault
# injection: a deterministic crash at the N-th such call). After each kill the container opens with
# exactly one of the two passwords, to the original bytes; an open for reading says what it found
# and what to run; and the change retried as a user would leaves it opening with the new one.
# passwd_crash [ENCRYPT OPTION...]: the container is made with these (format 2: --format 2).
passwd_crash() {
  under_wine && skip "strace's fault injection counts the calls of a native zlv; zlv.exe runs in Wine's own processes"
  command -v strace >/dev/null || skip "strace is missing (tools/install-deps installs it)"
  strace -qq -o /dev/null true 2>/dev/null || skip "strace cannot trace here (ptrace is not permitted)"
  printf 'wrong\n' >wrong
  head -c 50000 /dev/urandom >plain.bin
  expect 0 encrypt -q "$@" --password-file pw plain.bin
  mv plain.bin.zlv original.zlv
  passwd_order
  # A format-1 change makes 3 writes (the undo file, the header, the check value), 3 flushes (the
  # undo file, its folder, the container) and 1 delete (the undo file), and renames nothing: a kill
  # at each of these 7 calls, and none beyond. A format-2 change writes its header's key bytes in
  # one write: 6 calls. A sanitizer's runtime makes calls of its own, so there these are only the
  # least number (the order check above still holds the change's own calls to theirs).
  local call n status kills=0 points=7 sanitized=""
  [[ " $* " != *" --format 2 "* ]] || points=6
  # Read whole first: grep -q ending the pipe early would fail it under pipefail.
  [[ $(ldd "$ZLV" 2>/dev/null) != *lib[at]san* ]] || sanitized=1
  for call in write fsync unlink; do
    for n in $(seq 20); do
      cell="passwd killed at $call #$n"
      rm -f c.zlv c.zlv.rekey-undo && cp original.zlv c.zlv
      status=0
      # LeakSanitizer cannot work under ptrace: an AddressSanitizer build checks no leaks here.
      ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        strace -f -qq -o /dev/null -e trace="$call" -e inject="$call:signal=KILL:when=$n" \
        "${zlv_command[@]}" passwd -q --password-file pw --new-password-file new c.zlv >last.out 2>last.err ||
        status=$?
      if [ "$status" = 0 ]; then
        expect 0 check -q --password-file new c.zlv
        break
      fi
      [ "$status" = 137 ] || { cat last.err >&2; fail "exit status $status, not killed"; }
      kills=$((kills + 1))
      after_crash
      echo "ok: $cell"
    done
    [ "$status" = 0 ] || fail "zlv passwd never got past $call #20"
  done
  ((kills == points)) || { [ -n "$sanitized" ] && ((kills > points)); } ||
    fail "$kills kill points, not the $points the change's writes, flushes and delete make"
}
# zlv convert killed at each of its writes, flushes and renames, both ways: the container stays
# whole under its name (the old one, or the new one once renamed), opening with pw to the
# original bytes; only a partial file may be left beside it.
convert_crash() {
  under_wine && skip "strace's fault injection counts the calls of a native zlv; zlv.exe runs in Wine's own processes"
  command -v strace >/dev/null || skip "strace is missing (tools/install-deps installs it)"
  strace -qq -o /dev/null true 2>/dev/null || skip "strace cannot trace here (ptrace is not permitted)"
  head -c 150000 /dev/urandom >plain.bin
  expect 0 encrypt -q --password-file pw plain.bin
  mv plain.bin.zlv format1.zlv
  cp format1.zlv c.zlv
  expect 0 convert -q --format 2 --cost 1,64,1 --password-file pw c.zlv
  mv c.zlv format2.zlv
  local from to call n status kills=0 cost_args=([1]="" [2]="--cost 1,64,1")
  for from in 1 2; do
    to=$((3 - from))
    for call in write fsync rename; do
      for n in $(seq 40); do
        cell="convert to format $to killed at $call #$n"
        rm -rf c.zlv c.zlv*.partial out && mkdir out && cp "format$from.zlv" c.zlv
        status=0
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
          strace -f -qq -o /dev/null -e trace="$call" -e inject="$call:signal=KILL:when=$n" \
          "${zlv_command[@]}" convert -q --format "$to" ${cost_args[$to]} --password-file pw c.zlv >last.out 2>last.err ||
          status=$?
        [ "$status" = 0 ] || [ "$status" = 137 ] || { cat last.err >&2; fail "exit status $status, not killed"; }
        expect 0 decrypt -q --password-file pw -o out c.zlv
        cmp -s out/plain.bin plain.bin || fail "c.zlv does not give the original bytes"
        [ "$status" = 0 ] && break
        kills=$((kills + 1))
        echo "ok: $cell"
      done
      [ "$status" = 0 ] || fail "zlv convert never got past $call #40"
    done
  done
  ((kills >= 6)) || fail "only $kills kill points"
}
# The order of one change's writes and flushes, which a crash test cannot see (a killed process's
# writes stay in the page cache): the undo file is written and flushed, and its folder flushed so
# that its name survives a power cut, before the container is written; the container is flushed
# before the undo file goes.
passwd_order() {
  cell="passwd's order of writes and flushes"
  rm -f c.zlv c.zlv.rekey-undo && cp original.zlv c.zlv
  # LeakSanitizer cannot work under ptrace: an AddressSanitizer build checks no leaks here.
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    strace -f -qq -y -o trace.txt -e trace=openat,write,pwrite64,fsync,fdatasync,rename,unlink \
    "${zlv_command[@]}" passwd -q --password-file pw --new-password-file new c.zlv >last.out 2>last.err ||
    { cat last.err >&2; fail "the traced change failed"; }
  local folder steps
  folder=$(pwd -P)
  steps=$(awk -v folder="<$folder>" '
    /^[0-9]+ +(write|pwrite64)\(.*\/c\.zlv\.rekey-undo>/ { print "undo written"; next }
    /^[0-9]+ +(fsync|fdatasync)\(.*\/c\.zlv\.rekey-undo>/ { print "undo flushed"; next }
    /^[0-9]+ +(fsync|fdatasync)\([0-9]+</ && index($0, folder ")") { print "folder flushed"; next }
    /^[0-9]+ +(write|pwrite64)\(.*\/c\.zlv>/ { print "container written"; next }
    /^[0-9]+ +(fsync|fdatasync)\(.*\/c\.zlv>/ { print "container flushed"; next }
    /^[0-9]+ +unlink\(.*c\.zlv\.rekey-undo"/ { print "undo removed"; next }
  ' trace.txt | uniq | paste -sd, -)
  [ "$steps" = "undo written,undo flushed,folder flushed,container written,container flushed,undo removed" ] ||
    fail "the change's steps came in this order: $steps"
  echo "ok: $cell"
}
# A USB stick or memory card: FAT or exFAT, which can neither rename without replacing nor make
# hard links. Outputs still take their names there, and a name already taken is reported as such.
# The file system is the kernel's vfat where it has one, else exFAT through FUSE, on a loop device.
mount_stick() {
  command -v losetup >/dev/null || skip "losetup is missing"
  truncate -s 32M stick.img
  mkdir -p stick
  if mkfs.vfat stick.img >/dev/null 2>&1 && mount -o loop -t vfat stick.img stick 2>/dev/null; then
    mounts+=("$scratch/stick")
    return
  fi
  command -v mkfs.exfat >/dev/null && command -v mount.exfat-fuse >/dev/null ||
    skip "no vfat in this kernel and no exfatprogs and exfat-fuse (tools/install-deps installs them)"
  mkfs.exfat stick.img >/dev/null 2>&1 || skip "mkfs.exfat failed"
  local loop
  loop=$(losetup -f --show stick.img 2>/dev/null) || skip "cannot set up a loop device here (needs root)"
  loops+=("$loop")
  mount.exfat-fuse "$loop" stick >/dev/null 2>&1 || skip "cannot mount exFAT through FUSE here"
  mounts+=("$scratch/stick")
}
usb_stick() {
  under_wine && skip "the fallback is zlv's own on Linux; zlv.exe renames through Wine"
  mount_stick
  local fs i
  fs=$(findmnt -no FSTYPE stick)
  cell="encrypt and decrypt onto $fs"
  make_sources encrypt 3000 70000 1
  run_batch encrypt 0 stick
  mkdir stick/back
  expect 0 decrypt -q --password-file pw -o stick/back stick/f0.zlv stick/f1.zlv stick/f2.zlv
  for i in 0 1 2; do
    whole encrypt stick "$i"
    whole decrypt stick/back "$i"
  done
  cell="outputs whose names are taken, on $fs"
  run_batch encrypt 1 stick
  said "already exists" "文件已经存在"
  [ "$(lines_saying "cannot replace" "覆盖文件失败")" = 0 ] || fail "a name was reported as \"cannot replace\""
  run_batch encrypt 0 stick --keep-both
  [ -f "stick/f0(1).zlv" ] || fail "--keep-both made no numbered name: $(ls stick)"
  run_batch encrypt 0 stick --overwrite
  whole encrypt stick 1
  [ -z "$(find stick -name '*.partial')" ] || fail "partial outputs remain: $(ls stick)"
  echo "ok: $cell"
}

# A run killed while it writes leaves its partial output, which may hold plaintext. The next run
# over the same output removes it first, and says so; a partial name of another user's, or a link,
# is no leftover of ours and stays (the output then starts under a numbered partial name).
stale_partial() {
  cell="a decrypt killed while it writes, then run again"
  make_sources decrypt $((256 << 20)) 3000 1
  "${zlv_command[@]}" decrypt -q --password-file pw -o out src/f0.zlv >last.out 2>last.err &
  running=$!
  await_output out/f0.partial
  kill -KILL "$running"
  wait "$running" 2>/dev/null || true
  [ -s out/f0.partial ] || fail "the killed run left no partial output"
  run_batch decrypt 0 out
  said "removed: an unfinished output" "已删除：被终止的运行留下的未完成输出"
  [ -z "$(find out -name '*.partial')" ] || fail "partial outputs remain: $(ls out)"
  for i in 0 1 2; do whole decrypt out "$i"; done
  [ "$(id -u)" = 0 ] || { echo "skipped: a partial name of another user's needs root"; return; }
  cell="partial names that are no leftovers of ours"
  rm -rf out && mkdir out
  printf 'theirs' >out/f1.partial
  chown 65534 out/f1.partial
  ln -s ../plain/f2 out/f2.partial
  run_batch decrypt 0 out
  [ "$(lines_saying "removed: an unfinished output" "已删除")" = 0 ] || fail "zlv removed what was not its own"
  [ "$(cat out/f1.partial)" = theirs ] && [ -L out/f2.partial ] || fail "another user's partial name or a link was touched"
  for i in 0 1 2; do whole decrypt out "$i"; done
  echo "ok: $cell"
}

# The checks after a kill in the middle of changing c.zlv from pw to new.
after_crash() {
  # zlv decrypt and check open containers for reading: with a whole undo file beside it, they
  # refuse and say what to run. Whatever they do, no decryption gives wrong bytes.
  # A whole undo file: 108 bytes after a format-1 change, 236 after a format-2 one.
  local undo_size
  undo_size=$(stat -c %s c.zlv.rekey-undo 2>/dev/null || true)
  if [ "$undo_size" = 108 ] || [ "$undo_size" = 236 ]; then
    expect 1 check --password-file new c.zlv
    said "a password change of this container was interrupted; run \"zlv passwd\"" "此文件的密码修改曾被中断；请对它运行 \"zlv passwd\""
  fi
  local password status
  for password in new pw; do
    rm -rf out && mkdir out
    status=0
    zlv decrypt -q --password-file "$password" -o out c.zlv >last.out 2>last.err || status=$?
    [ "$status" != 0 ] || cmp -s out/plain.bin plain.bin || fail "decrypting with $password succeeded with wrong bytes"
  done
  # Any open for writing rolls back first (here a change with a wrong old password, on a copy):
  # the container then opens with exactly one of the two passwords, to the original bytes.
  rm -f probe.zlv probe.zlv.rekey-undo
  cp c.zlv probe.zlv
  [ ! -e c.zlv.rekey-undo ] || cp c.zlv.rekey-undo probe.zlv.rekey-undo
  expect 1 passwd --password-file wrong --new-password-file new probe.zlv
  [ ! -e probe.zlv.rekey-undo ] || fail "the undo file is still there after an open for writing"
  local opens=()
  for password in new pw; do
    status=0
    zlv check -q --password-file "$password" probe.zlv >last.out 2>last.err || status=$?
    [ "$status" != 0 ] || opens+=("$password")
  done
  ((${#opens[@]} == 1)) || fail "the container opens with ${#opens[@]} of the two passwords"
  rm -rf out && mkdir out
  expect 0 decrypt -q --password-file "${opens[0]}" -o out probe.zlv
  cmp -s out/plain.bin plain.bin || fail "it opens with ${opens[0]}, but to wrong bytes"
  # The user runs the change again, as zlv said.
  [ "${opens[0]}" = pw ] && expect 0 passwd -q --password-file pw --new-password-file new c.zlv
  rm -rf out && mkdir out
  expect 0 decrypt -q --password-file new -o out c.zlv
  cmp -s out/plain.bin plain.bin || fail "after the retried change the new password gives wrong bytes"
  expect 1 check -q --password-file pw c.zlv
}

case $section in
  disk_full) disk_full ;;
  output_folder) output_folder ;;
  output_taken) output_taken ;;
  source_unusable) source_unusable ;;
  source_changes) source_changes ;;
  interrupt) interrupt ;;
  passwd_faults) passwd_faults ;;
  passwd_interrupt) passwd_interrupt ;;
  signals) signals ;;
  passwd_crash) passwd_crash ;;
  passwd_crash_format2) passwd_crash --format 2 --cost 1,64,1 ;;
  convert_crash) convert_crash ;;
  usb_stick) usb_stick ;;
  stale_partial) stale_partial ;;
  *) echo "unknown section $section" >&2; exit 2 ;;
esac
