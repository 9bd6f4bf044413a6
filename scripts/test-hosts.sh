#!/usr/bin/env bash
# Runs scripts/analyse-suite.sh --hosts on three hosts built on this machine
# and checks what a user with a few machines meets: a host down from the
# start, a host that dies during the run, a network cut during a chunk, an
# interrupt.  Every host is a network namespace of its own, joined to this
# machine by a veth pair, with its own sshd and its own /tmp (a mount
# namespace), so that the script's folders there are not this machine's.
#
#   scripts/test-hosts.sh [--program PATH] [CASE...]
#
# Cases: normal, jobs, down, broken, killed, cut, stopped, interrupt (all by
# default), and timing, which checks nothing but prints the time the 300
# positions of Win at Chess (from the shared test data, $PELLIK_DATA) take
# at 1 s each on one host and on three.  The program is build/test/pellik
# unless --program names one.  It needs root
# (namespaces, sshd), GNU parallel, rsync, openssh and iproute2, which it
# installs through scripts/install-deps.sh when missing; without them it
# says why and ends with status 77 (skipped).  It takes a few minutes and
# runs at most three engines at once.  Everything it makes (namespaces, veth
# pairs, sshds, folders) is removed at the end, also after a failure or an
# interrupt.  Status 0: every case passed; 1: a case failed.
set -euo pipefail
me=test-hosts.sh
root="$(cd "$(dirname "$0")/.." && pwd)"
suite_script="$root/scripts/analyse-suite.sh"

program="" cases=()
while [ $# -gt 0 ]; do
  case "$1" in
    --program) program="${2:-}"; shift ;;
    -h | --help) sed -n '9p' "$0" | sed 's/^# *//'; exit 0 ;;
    -*) echo "$me: unknown option $1" >&2; exit 2 ;;
    *) cases+=("$1") ;;
  esac
  shift
done
[ ${#cases[@]} -gt 0 ] || cases=(normal jobs down broken killed cut stopped interrupt)
[ -n "$program" ] || program="$root/build/test/pellik"

skip() {
  echo "$me: skipped: $*"
  exit 77
}
[ "$(id -u)" -eq 0 ] || skip "needs root (network namespaces with an sshd each)"
[ -x "$program" ] || { echo "$me: cannot run $program" >&2; exit 2; }
program="$(realpath "$program")"
"$root/scripts/install-deps.sh" hosts >&2 || skip "the packages above are missing"
for tool in ip /usr/sbin/sshd ssh ssh-keygen rsync parallel unshare timeout perl; do
  command -v "$tool" >/dev/null 2>&1 || skip "no $tool"
done

# --- The hosts -------------------------------------------------------------

hosts=3
tag="pk$(($$ % 100000))"
tmp="" subnet="" run=""
failures=0

# Every process in the host's namespace (all of them started here).
host_pids() { ip netns pids "$tag-h$1" 2>/dev/null || true; }
kill_host() {
  local pids
  pids=$(host_pids "$1")
  [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
}
# The processes of this machine that the run left (an ssh connection kept
# open, a chunk): those of its mount namespace.
left_here() {
  local ns process
  ns=$(cat "$tmp/run/namespace" 2>/dev/null) || return 0
  for process in /proc/[0-9]*; do
    [ "$(readlink "$process/ns/mnt" 2>/dev/null)" != "$ns" ] || echo "${process#/proc/}"
  done
}
teardown() {
  local i tries=0
  # A run still going (this test interrupted): told to stop as at a
  # terminal, then whatever it leaves here is ended.
  if [ -n "$run" ] && kill -0 "$run" 2>/dev/null; then
    kill -INT -- "-$run" 2>/dev/null || true
    while [ "$tries" -lt 600 ] && kill -0 "$run" 2>/dev/null; do
      sleep 0.1
      tries=$((tries + 1))
    done
    kill -KILL -- "-$run" 2>/dev/null || true
  fi
  [ -z "$tmp" ] || [ -z "$(left_here)" ] || kill -KILL $(left_here) 2>/dev/null || true
  for ((i = 1; i <= hosts; i++)); do
    kill_host "$i"
    ip netns del "$tag-h$i" 2>/dev/null || true
    ip link del "${tag}a$i" 2>/dev/null || true
  done
  [ -z "$tmp" ] || rm -rf "$tmp"
}
trap teardown EXIT
trap 'echo "$me: interrupted" >&2; exit 130' INT
trap 'exit 143' TERM

# A private network no interface or route of this machine uses.
for candidate in 10.231 10.232 10.233 172.31 192.168.231; do
  if ! ip -4 addr | grep -q " $candidate\." && ! ip -4 route | grep -q "^$candidate\."; then
    subnet=$candidate
    break
  fi
done
[ -n "$subnet" ] || skip "no free private network for the hosts"
ip netns add "$tag-h1" 2>/dev/null || skip "cannot create network namespaces"

# Not under /tmp: the hosts' sshds read their files in it with their own /tmp.
tmp="$(mktemp -d /var/tmp/pellik-hosts.XXXXXX)"
ssh-keygen -q -t ed25519 -N '' -f "$tmp/host_key" -C host
ssh-keygen -q -t ed25519 -N '' -f "$tmp/key" -C client
cp "$tmp/key.pub" "$tmp/authorized_keys"
mkdir -p /run/sshd
: >"$tmp/known_hosts"
{
  echo "Host *"
  echo "  User root"
  echo "  IdentityFile $tmp/key"
  echo "  IdentitiesOnly yes"
  echo "  UserKnownHostsFile $tmp/known_hosts"
  echo "  StrictHostKeyChecking yes"
  echo "  BatchMode yes"
} >"$tmp/ssh_config"

# Host i: namespace $tag-hi at $subnet.i.2, its /tmp the folder $tmp/hi/tmp.
for ((i = 1; i <= hosts; i++)); do
  ns="$tag-h$i"
  [ "$i" -eq 1 ] || ip netns add "$ns"
  ip link add "${tag}a$i" type veth peer name "${tag}b$i"
  ip link set "${tag}b$i" netns "$ns"
  ip addr add "$subnet.$i.1/24" dev "${tag}a$i"
  ip link set "${tag}a$i" up
  ip -n "$ns" addr add "$subnet.$i.2/24" dev "${tag}b$i"
  ip -n "$ns" link set "${tag}b$i" up
  ip -n "$ns" link set lo up
  # The host's address is known for good: when its link goes down its
  # packets are lost without a word, as behind a cut cable.
  mac=$(ip -n "$ns" link show "${tag}b$i" | awk '/link\/ether/ { print $2 }')
  ip neigh replace "$subnet.$i.2" lladdr "$mac" dev "${tag}a$i" nud permanent
  mkdir -p "$tmp/h$i/tmp"
  chmod 1777 "$tmp/h$i/tmp"
  cat >"$tmp/h$i/sshd_config" <<EOF
ListenAddress $subnet.$i.2
HostKey $tmp/host_key
PidFile none
AuthorizedKeysFile $tmp/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
ClientAliveInterval 5
ClientAliveCountMax 3
LogLevel VERBOSE
SetEnv TEST_HOST=h$i
EOF
  {
    echo "Host h$i"
    echo "  HostName $subnet.$i.2"
  } >>"$tmp/ssh_config"
  echo "$subnet.$i.2 $(cat "$tmp/host_key.pub")" >>"$tmp/known_hosts"
done
export PARALLEL_SSH="ssh -F $tmp/ssh_config"

# Starts host i's sshd (again, after a crash) and waits until it answers.
start_host() {
  local i=$1 tries
  ip netns exec "$tag-h$i" unshare --mount --propagation private \
    sh -c 'mount --bind "$1" /tmp && exec /usr/sbin/sshd -D -f "$2" -E "$3"' \
    sh "$tmp/h$i/tmp" "$tmp/h$i/sshd_config" "$tmp/h$i/sshd.log" </dev/null >/dev/null 2>&1 &
  disown
  for ((tries = 0; tries < 200; tries++)); do
    $PARALLEL_SSH -o ConnectTimeout=2 "h$i" true </dev/null 2>/dev/null && return 0
    sleep 0.1
  done
  echo "$me: host h$i does not start; its sshd says:" >&2
  cat "$tmp/h$i/sshd.log" >&2
  exit 1
}
link() { ip -n "$tag-h$1" link set "${tag}b$1" "$2"; }
for ((i = 1; i <= hosts; i++)); do start_host "$i"; done

# --- The checks ------------------------------------------------------------

check() {
  local what=$1
  shift
  if "$@"; then
    echo "  ok: $what"
  else
    echo "  FAILED: $what"
    failures=$((failures + 1))
  fi
}
has() { grep -qE -- "$2" "$1"; }
# The script's message about chunk I: the hosts that failed it and where it
# was done.
story() { grep -E "^analyse-suite.sh: chunk $1 of [0-9]+ \(records [0-9-]+\): " "$tmp/run/log" || true; }
# The records without the seconds each search took.
without_seconds() { sed -E 's/ acs [0-9]+;//' "$1"; }
same_analysis() { [ -f "$1" ] && cmp -s <(without_seconds "$1") <(without_seconds "$2"); }
# Nothing of the script is left in the /tmp of host i (or of this machine).
clean_host() { [ -z "$(ls -A "$tmp/h$1/tmp")" ]; }
# The engines running on host i.
engines_on() {
  local pid
  for pid in $(host_pids "$1"); do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" != pellik ] || echo "$pid"
  done
}
no_engines_on() { [ -z "$(engines_on "$1")" ]; }
# Waits until a chunk is being analysed on host i.
wait_for_chunk_on() {
  local tries
  for ((tries = 0; tries < 1200; tries++)); do
    ls -d "$tmp/h$1/tmp"/pellik-suite.*/c*.run >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}

# The suite: positions of the program's own choosing, every one searched to
# a fixed depth, so that each chunk gives the same analysis wherever it runs.
cat >"$tmp/suite.epd" <<'EOF'
rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - id "start";
r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - bm Qxf7#; id "scholar";
2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - bm Qg6; id "WAC.001";
r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - - bm Qxh7+; id "WAC.004";
r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - id "kiwipete";
5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - - bm Qc4+; id "WAC.005";
8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - id "perft3";
r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - id "perft4";
4k1r1/2p3r1/1pR1p3/3pP2p/3P2qP/P4N2/1PQ4P/5R1K b - - bm Qxf3+; id "WAC.012";
rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - id "perft5";
r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - id "perft6";
EOF
records=$(wc -l <"$tmp/suite.epd")
depth=9
mkdir "$tmp/local"
echo "$me: the suite on this machine alone"
TMPDIR="$tmp/local" "$suite_script" "$tmp/suite.epd" "$tmp/local.epd" --depth $depth --jobs 3 --chunk 1 \
  --program "$program" </dev/null >"$tmp/local.log" 2>&1 || { cat "$tmp/local.log"; exit 1; }
[ "$(wc -l <"$tmp/local.epd")" -eq "$records" ] || { cat "$tmp/local.log"; exit 1; }

# A stand-in for the program that analyses nothing but shows how many
# chunks run at once on a host: it waits (up to 30 s, and only while chunks
# of the suite are still to start) until as many chunks as $tmp/want.h<i>
# says run beside it on host i, then writes down how many it saw in
# $tmp/seen.h<i>, and gives its records back with a node count (and does
# nothing else: no score).
cat >"$tmp/counter" <<EOF
#!/bin/sh
tmp='$tmp'
EOF
cat >>"$tmp/counter" <<'EOF'
for word; do case $word in input=*) commands=${word#input=} ;; esac; done
line=$(grep '^epdpfga ' "$commands") || exit 0
set -- $line
touch "../running.$$"
echo "$$" >>"$tmp/started"
want=$(cat "$tmp/want.$TEST_HOST")
for tries in $(seq 300); do
  seen=$(ls ../running.* | wc -l)
  [ "$seen" -lt "$want" ] && [ "$(wc -l <"$tmp/started")" -lt "$(wc -l <"$tmp/suite.epd")" ] || break
  sleep 0.1
done
echo "$seen" >>"$tmp/seen.$TEST_HOST"
rm -f "../running.$$"
sed 's/$/ acn 1;/' "$2" >"$3"
EOF
chmod +x "$tmp/counter"

# The options of the next run (set before run_start; the run puts them
# back to these).
default_options=(--depth $depth --jobs 1 --chunk 1)
run_options=("${default_options[@]}")
# Starts the script on a hosts file of the given lines, named from the
# folder it runs in ($tmp/run), in a process group of its own (as at a
# terminal), its output to $tmp/run/log; run_end waits for it and leaves its
# status in $status.
run_start() {
  rm -rf "$tmp/run"
  mkdir "$tmp/run"
  printf '%s\n' "$@" >"$tmp/run/hosts"
  echo "an earlier analysis" >"$tmp/run/out.epd"
  set -m
  (cd "$tmp/run" && exec unshare --mount --propagation private sh -c \
    'mount --bind "$1" /tmp && readlink /proc/self/ns/mnt >"$2" && shift 2 && exec "$@"' \
    sh "$tmp/here" "$tmp/run/namespace" "$suite_script" "${run_input:-$tmp/suite.epd}" out.epd \
    "${run_options[@]}" --hosts hosts --program "${run_program:-$program}" </dev/null >log 2>&1) &
  run=$!
  set +m
  run_options=("${default_options[@]}")
}
run_end() {
  status=0
  wait "$run" || status=$?
}
run_on() {
  run_start "$@"
  run_end
}

show_log() { sed 's/^/    | /' "$tmp/run/log"; }
# How many ssh connections each host has accepted so far.
logins_so_far() { grep -c 'Accepted publickey' "$tmp/h$1/sshd.log" || true; }
# This machine's /tmp for the script.
mkdir "$tmp/here"
chmod 1777 "$tmp/here"

for case in "${cases[@]}"; do
  echo "$me: $case"
  failures_before=$failures
  case "$case" in
    normal)
      # A relative hosts file, one job on each host.
      for ((i = 1; i <= hosts; i++)); do connections[i]=$(logins_so_far "$i"); done
      run_on h1 h2 h3
      for ((i = 1; i <= hosts; i++)); do
        echo "  h$i: $(($(logins_so_far "$i") - connections[i])) ssh connections"
      done
      echo "  here: $(grep -E '^[0-9]+ records analysed in ' "$tmp/local.log")"
      echo "  on the hosts: $(grep -E '^[0-9]+ records analysed in ' "$tmp/run/log")"
      check "the run succeeds" [ "$status" -eq 0 ]
      check "the analysis is the local one" same_analysis "$tmp/run/out.epd" "$tmp/local.epd"
      for ((i = 1; i <= hosts; i++)); do check "nothing left on h$i" clean_host "$i"; done
      ;;
    jobs)
      # Two jobs on the host that names two, one (--jobs 1) on the other, and
      # three on the one that names three: the stand-in for the program waits
      # for that many beside it.
      echo 2 >"$tmp/want.h1"
      echo 1 >"$tmp/want.h2"
      echo 3 >"$tmp/want.h3"
      rm -f "$tmp"/seen.h* "$tmp/started"
      run_program=$tmp/counter run_on 2/h1 h2 3/h3
      most() { sort -n "$tmp/seen.$1" 2>/dev/null | tail -n 1; }
      echo "  at most $(most h1) chunks at once on h1, $(most h2) on h2, $(most h3) on h3"
      check "the run succeeds" [ "$status" -eq 0 ]
      check "every record comes back in order" \
        [ "$(sed 's/ acn 1;$//' "$tmp/run/out.epd")" = "$(cat "$tmp/suite.epd")" ]
      check "two chunks at once on h1" [ "$(most h1)" = 2 ]
      check "one at a time on h2" [ "$(most h2)" = 1 ]
      check "three at once on h3" [ "$(most h3)" = 3 ]
      for ((i = 1; i <= hosts; i++)); do check "nothing left on h$i" clean_host "$i"; done
      ;;
    down)
      # h2 cut off before the run: it does not answer at all.
      link 2 down
      run_on h1 h2 h3
      link 2 up
      check "the run succeeds" [ "$status" -eq 0 ]
      check "the analysis is the local one" same_analysis "$tmp/run/out.epd" "$tmp/local.epd"
      check "h2 is named and left out" has "$tmp/run/log" '^analyse-suite.sh: host h2 is left out: '
      for ((i = 1; i <= hosts; i++)); do check "nothing left on h$i" clean_host "$i"; done
      # Then every host.
      for ((i = 1; i <= hosts; i++)); do link "$i" down; done
      run_on h1 h2 h3
      for ((i = 1; i <= hosts; i++)); do link "$i" up; done
      check "with every host down the run fails" [ "$status" -eq 1 ]
      check "and says so" has "$tmp/run/log" '^analyse-suite.sh: no host can be used; 11 of 11 chunks not analysed$'
      check "the output file is left as it was" [ "$(cat "$tmp/run/out.epd")" = "an earlier analysis" ]
      ;;
    broken)
      # A record that nothing can search (no kings) fails its chunk on every
      # host: the run stops, names it, and leaves the output file alone.
      { head -n 3 "$tmp/suite.epd"; echo '8/8/8/8/8/8/8/8 w - - id "empty";'; tail -n +4 "$tmp/suite.epd"; } \
        >"$tmp/broken.epd"
      run_input=$tmp/broken.epd run_on h1 h2 h3
      check "the run fails" [ "$status" -eq 1 ]
      check "the output file is left as it was" [ "$(cat "$tmp/run/out.epd")" = "an earlier analysis" ]
      check "the chunk and the line are named" \
        has "$tmp/run/log" '^analyse-suite.sh: chunk 4 of 12 \(records 4-4\) failed at record 4 \(line 4 of '
      check "with the program's words" has "$tmp/run/log" 'EG fault'
      for ((i = 1; i <= hosts; i++)); do check "nothing left on h$i" clean_host "$i"; done
      ;;
    killed)
      # h2 dies (every process there ends at once) during one of its chunks.
      run_start h1 h2 h3
      if wait_for_chunk_on 2; then kill_host 2; fi
      run_end
      check "the run succeeds" [ "$status" -eq 0 ]
      check "the analysis is the local one" same_analysis "$tmp/run/out.epd" "$tmp/local.epd"
      check "a chunk failed on h2 and was done on another host" \
        has "$tmp/run/log" '^analyse-suite.sh: chunk [0-9]+ of 11 \(records [0-9-]+\): failed on h2 \(.*\), done on h[13]$'
      check "the folder left on h2 is named" has "$tmp/run/log" '^analyse-suite.sh: could not remove the folder /tmp/pellik-suite\.[^ ]+ on h2:'
      for i in 1 3; do check "nothing left on h$i" clean_host "$i"; done
      rm -rf "$tmp/h2/tmp"/*
      start_host 2
      ;;
    cut)
      # h3's link goes down during one of its chunks and stays down to the
      # end: no message, no reset, nothing.
      run_start h1 h2 h3
      if wait_for_chunk_on 3; then link 3 down; fi
      run_end
      check "the run succeeds" [ "$status" -eq 0 ]
      check "the analysis is the local one" same_analysis "$tmp/run/out.epd" "$tmp/local.epd"
      check "a chunk failed on h3 and was done on another host" \
        has "$tmp/run/log" '^analyse-suite.sh: chunk [0-9]+ of 11 \(records [0-9-]+\): failed on h3 \(.*\), done on h[12]$'
      check "the folder left on h3 is named" has "$tmp/run/log" '^analyse-suite.sh: could not remove the folder /tmp/pellik-suite\.[^ ]+ on h3:'
      for i in 1 2; do check "nothing left on h$i" clean_host "$i"; done
      kill_host 3
      link 3 up
      rm -rf "$tmp/h3/tmp"/*
      start_host 3
      ;;
    stopped)
      # The engine of a chunk on h2 stops (SIGSTOP) while its connection
      # stays up: searched at 1 s a position, the chunk is given up at its
      # time limit (twice its second and a minute) and done elsewhere.
      run_options=(--seconds 1 --jobs 1 --chunk 1)
      run_start h1 h2 h3
      stopped=""
      if wait_for_chunk_on 2; then
        for ((tries = 0; tries < 200; tries++)); do
          stopped=$(engines_on 2)
          [ -z "$stopped" ] || break
          sleep 0.05
        done
        [ -z "$stopped" ] || kill -STOP $stopped
      fi
      run_end
      [ -z "$stopped" ] || kill -KILL $stopped 2>/dev/null || true
      check "the run succeeds" [ "$status" -eq 0 ]
      check "every record comes back in order" \
        [ "$(sed -E 's/ (acn|acs|ce|pv) [^;]*;//g' "$tmp/run/out.epd")" = "$(sed -E 's/ (acn|acs|ce|pv) [^;]*;//g' "$tmp/local.epd")" ]
      check "a chunk stopped at its time limit on h2 and was done on another host" \
        has "$tmp/run/log" '^analyse-suite.sh: chunk [0-9]+ of 11 \(records [0-9-]+\): failed on h2 \(stopped at the time limit of a chunk, 62 s\), done on h[13]$'
      for ((i = 1; i <= hosts; i++)); do check "nothing left on h$i" clean_host "$i"; done
      ;;
    interrupt)
      # Ctrl-C once a chunk runs on every host.
      run_start h1 h2 h3
      for ((i = 1; i <= hosts; i++)); do wait_for_chunk_on "$i" || true; done
      kill -INT -- "-$run" 2>/dev/null || true
      run_end
      check "the run ends with status 130" [ "$status" -eq 130 ]
      check "the output file is left as it was" [ "$(cat "$tmp/run/out.epd")" = "an earlier analysis" ]
      for ((i = 1; i <= hosts; i++)); do
        check "nothing left on h$i" clean_host "$i"
        check "no engine left on h$i" no_engines_on "$i"
      done
      ;;
    timing)
      # Not a check: the time a suite of 300 positions takes at 1 s each on
      # one host and on three (all of them on this machine, one engine each).
      data=${PELLIK_DATA:-$root/../shared/data}
      if [ ! -r "$data/epd/wac.epd" ]; then
        echo "  skipped: no $data/epd/wac.epd (set PELLIK_DATA)"
        continue
      fi
      for set in "h1" "h1 h2 h3"; do
        run_options=(--seconds 1 --jobs 1)
        run_input=$data/epd/wac.epd run_on $set
        check "the run on $set succeeds" [ "$status" -eq 0 ]
        echo "  on $set: $(grep -E '^[0-9]+ records analysed in ' "$tmp/run/log")"
      done
      ;;
    *) echo "$me: unknown case $case" >&2; exit 2 ;;
  esac
  check "no folder left on this machine" [ -z "$(ls -A "$tmp/here")" ]
  check "no process left on this machine" [ -z "$(left_here)" ]
  [ "$failures" -eq "$failures_before" ] && [ -z "${PELLIK_HOSTS_VERBOSE:-}" ] || show_log
done
if [ "$failures" -gt 0 ]; then
  echo "$me: $failures checks failed"
  exit 1
fi
echo "$me: every check passed"
