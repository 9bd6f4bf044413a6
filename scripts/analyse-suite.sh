#!/usr/bin/env bash
# Analyses every position of an EPD file with several copies of Pellik at
# once, on this machine or on several, and scores the whole.
#
#   scripts/analyse-suite.sh IN.epd OUT.epd --seconds S --jobs N [--hosts FILE]
#                            [--depth D] [--chunk K] [--program PATH]
#
# The records of IN.epd (its non-blank lines) are cut into chunks of K records
# (by default about four chunks for every job that runs at once).  GNU
# parallel runs N chunks at a time; each runs the program's "epdpfga" command
# on its chunk in a working folder of its own, searching every position for S
# seconds ("st S").  With --depth D every search ends at depth D ("sd D"),
# within S seconds when --seconds is given too, and otherwise without a time
# limit: the same chunks then give the same analysis on every run (within a
# chunk the program keeps its tables from one record to the next; with
# --chunk 1 every record is analysed on its own).  The results are put together in the order of IN.epd and
# written to OUT.epd (only once every chunk has succeeded), and "epdscor"
# scores them.
#
#   --hosts FILE    the hosts to run on, one login a line: "host",
#                   "user@host", "8/host" for 8 jobs there, ":" for this
#                   machine ("#" starts a comment).  N is the number of jobs
#                   on each host that names none.  Every host needs a login
#                   by ssh without a password, and rsync; the ssh command is
#                   $PARALLEL_SSH when set (as for GNU parallel), with one
#                   connection kept open to each host for all its chunks.
#                   The chunks and the program go to a folder of the same
#                   path under /tmp on each, so the hosts need a system able
#                   to run the program (the same Debian release and processor
#                   family); results come back and the folders are removed.
#   --program PATH  the program to run (on every host, at this path, which is
#                   then not copied); by default the optimised program is
#                   built here in build/release.
#   --chunk K       records per chunk.
#
# Progress: parallel's bar at a terminal, otherwise a line for every chunk
# done.  A chunk that fails (the program ends badly, reports a fault or
# writes fewer records than it was given) stops the run with a message that
# names the chunk and its records; OUT.epd is then left as it was.  The
# working folders are removed at the end, also after an interrupt.
#
# On hosts a host is tried before the run (10 s to connect) and left out
# with a message when it does not answer.  A chunk whose host fails it (the
# connection breaks, no answer for 15 s, the results do not come back, or
# with --seconds the chunk runs past twice its records' time and a minute)
# is run again on another host, and a last line for each such chunk names
# the hosts that failed it, why, and where it was done in the end.  Chunks
# still undone when parallel gives up are run again, up to twice, on the
# hosts that answer then.  A host that cannot be reached at the end keeps
# its folder, and a message names it.
set -euo pipefail
me=$(basename "$0")
root="$(cd "$(dirname "$0")/.." && pwd)"

usage() {
  sed -n '4,5p' "$0" | sed 's/^# *//' >&2
  exit 2
}
fail() {
  echo "$me: $*" >&2
  exit 1
}

in="" out="" seconds="" depth="" jobs="" hosts="" chunk="" program=""
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="${2:-}"; shift ;;
    --depth) depth="${2:-}"; shift ;;
    --jobs) jobs="${2:-}"; shift ;;
    --hosts) hosts="${2:-}"; shift ;;
    --chunk) chunk="${2:-}"; shift ;;
    --program) program="${2:-}"; shift ;;
    -h | --help) usage ;;
    -*) echo "$me: unknown option $1" >&2; usage ;;
    *)
      if [ -z "$in" ]; then in="$1"
      elif [ -z "$out" ]; then out="$1"
      else echo "$me: one input and one output file" >&2; usage
      fi ;;
  esac
  shift
done
[ -n "$in" ] && [ -n "$out" ] && [ -n "$seconds$depth" ] && [ -n "$jobs" ] || usage
positive() { [[ "$1" =~ ^[0-9]+$ ]] && [ "$1" -gt 0 ]; }
[ -z "$seconds" ] || positive "$seconds" || fail "--seconds takes a whole number of seconds above 0, not '$seconds'"
[ -z "$depth" ] || positive "$depth" || fail "--depth takes a number of plies above 0, not '$depth'"
positive "$jobs" || fail "--jobs takes a number above 0, not '$jobs'"
[ -z "$chunk" ] || positive "$chunk" || fail "--chunk takes a number above 0, not '$chunk'"
[ -r "$in" ] || fail "cannot read $in"
[ -z "$hosts" ] || [ -r "$hosts" ] || fail "cannot read the hosts file $hosts"
if [ "$(realpath -m "$in")" = "$(realpath -m "$out")" ]; then
  fail "the output file must not be the input file"
fi
command -v parallel >/dev/null 2>&1 ||
  fail "needs GNU parallel (Debian package parallel: apt-get install parallel)"

# The hosts, read here (the file may be named from this folder): a login
# and the number of jobs that run there at once, as the file says or N.
logins=() host_jobs=()
total_jobs=$jobs
if [ -n "$hosts" ]; then
  command -v rsync >/dev/null 2>&1 || fail "needs rsync to copy to the hosts (apt-get install rsync)"
  command -v timeout >/dev/null 2>&1 || fail "needs timeout (GNU coreutils)"
  number=0
  while IFS= read -r line || [ -n "$line" ]; do
    number=$((number + 1))
    line="${line%%#*}"
    line="${line#"${line%%[![:space:]]*}"}"
    line="${line%"${line##*[![:space:]]}"}"
    [ -n "$line" ] || continue
    [[ "$line" =~ ^(([0-9]+)/)?([^[:space:]/]+)$ ]] ||
      fail "line $number of $hosts is not a login of the form [JOBS/][user@]host or [JOBS/]:"
    count=${BASH_REMATCH[2]:-$jobs}
    login=${BASH_REMATCH[3]}
    positive "$count" || fail "line $number of $hosts: $login with $count jobs"
    for known in "${logins[@]+"${logins[@]}"}"; do
      [ "$known" != "$login" ] || fail "line $number of $hosts names $login again"
    done
    logins+=("$login")
    host_jobs+=("$count")
  done <"$hosts"
  [ ${#logins[@]} -gt 0 ] || fail "the hosts file $hosts names no host"
  total_jobs=0
  for count in "${host_jobs[@]}"; do total_jobs=$((total_jobs + count)); done
fi

if [ -z "$program" ]; then
  jobs_here=$(nproc 2>/dev/null || echo 2)
  cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DPELLIK_TESTS=OFF >/dev/null
  cmake --build "$root/build/release" -j"$jobs_here" --target pellik >/dev/null
  program="$root/build/release/pellik"
  copy_program=yes
else
  copy_program=no
  [ -n "$hosts" ] || [ -x "$program" ] || fail "cannot run $program"
  case "$program" in /*) ;; *) [ -n "$hosts" ] || program="$(realpath "$program")" ;; esac
fi

# With other hosts the folder has the same path on each, so it is in /tmp.
if [ -n "$hosts" ]; then
  scratch="$(mktemp -d /tmp/pellik-suite.XXXXXX)"
else
  scratch="$(mktemp -d "${TMPDIR:-/tmp}/pellik-suite.XXXXXX")"
fi
runner=""
live=()  # the hosts that answered last (indices into logins)
used=()  # the hosts the chunks went to (indices into logins)
cleaned=no
# The folder on every host that was used, then the connections to them,
# then the folder here.  A host that cannot be reached keeps its folder.
clean_hosts() {
  local i pids=() failed=()
  for i in "${used[@]+"${used[@]}"}"; do
    [ "${logins[$i]}" != ":" ] || continue
    timeout 40 "$scratch/ssh" "${logins[$i]}" "rm -rf '$scratch'" </dev/null >"$scratch/clean.$i" 2>&1 &
    pids+=("$i:$!")
  done
  for i in "${pids[@]+"${pids[@]}"}"; do
    wait "${i#*:}" || failed+=("${i%%:*}")
  done
  for i in "${failed[@]+"${failed[@]}"}"; do
    echo "$me: could not remove the folder $scratch on ${logins[$i]}:" \
      "$(grep -v '^[[:space:]]*$' "$scratch/clean.$i" | tail -n 1)" >&2
  done
  for socket in "$scratch"/ctl/*; do
    [ -S "$socket" ] || continue
    timeout 10 ssh -o ControlPath="$socket" -O exit host </dev/null >/dev/null 2>&1 || true
  done
}
cleanup() {
  [ "$cleaned" = no ] || return 0
  cleaned=yes
  [ -z "$hosts" ] || clean_hosts
  rm -rf "$scratch"
}
interrupted() {
  trap - INT TERM
  echo "$me: interrupted; stopping the chunks" >&2
  if [ -n "$runner" ]; then
    # parallel stops its jobs when told twice.
    kill -TERM "$runner" 2>/dev/null || true
    sleep 0.2
    kill -TERM "$runner" 2>/dev/null || true
    wait "$runner" 2>/dev/null || true
  fi
  cleanup
  exit "$1"
}
trap cleanup EXIT
trap 'interrupted 130' INT
trap 'interrupted 143' TERM

# The records, with the line of IN.epd each comes from.
awk -v dir="$scratch" '
  /[^ \t\r]/ { n++; print > (dir "/records"); print NR > (dir "/lines") }
  END { print n + 0 > (dir "/count") }' "$in"
records=$(cat "$scratch/count")
[ "$records" -gt 0 ] || fail "$in holds no records"

if [ -z "$chunk" ]; then
  pieces=$((4 * total_jobs))
  chunk=$(((records + pieces - 1) / pieces))
fi
chunks=$(((records + chunk - 1) / chunk))
# c00001.epd, c00002.epd, ...: the chunks in input order.
awk -v dir="$scratch" -v size="$chunk" '
  { name = sprintf("%s/c%05d.epd", dir, int((NR - 1) / size) + 1); print > name }' "$scratch/records"

if [ "$copy_program" = yes ]; then
  cp "$program" "$scratch/pellik"
  program="$scratch/pellik"
fi

# One chunk, in its own working folder (the program writes its log and game
# files there): its records go through epdpfga and come back with the
# analysis; the chunk fails (status 1) unless all of them do.  Status 3: the
# host could not even start it.  Plain sh, for any host.
cat >"$scratch/chunk.sh" <<'EOF'
#!/bin/sh
# chunk.sh PROGRAM SECONDS DEPTH NAME, run in the folder that holds NAME.epd.
program=$1 seconds=$2 depth=$3 name=$4
rm -rf "$name.run" && mkdir "$name.run" || exit 3
printf 'verbose 1\nst %s\nsd %s\nepdpfga ../%s.epd ../%s.out\nquit\n' "$seconds" "$depth" "$name" "$name" \
  >"$name.run/commands" || exit 3
(cd "$name.run" && exec "$program" input=commands </dev/null >output 2>&1)
status=$?
tail -n 20 "$name.run/output" >"$name.log"
grep 'EG fault\|Can.t open' "$name.run/output" >"$name.fault"
rm -rf "$name.run"
given=$(wc -l <"$name.epd")
written=0
[ -f "$name.out" ] && written=$(wc -l <"$name.out")
if [ "$status" -ne 0 ]; then
  echo "$name: the program ended with status $status after $written of $given records" >&2
  exit 1
fi
if [ -s "$name.fault" ] || [ "$written" -ne "$given" ]; then
  echo "$name: $written of $given records analysed" >&2
  exit 1
fi
echo "$name: records analysed: $given"
EOF

# The limits of every search: "st" in seconds (the longest the program takes
# when only the depth is limited), "sd" in plies (0: none).
st=${seconds:-864000}
sd=${depth:-0}
if [ -z "$depth" ]; then limit="$seconds s a position"
elif [ -z "$seconds" ]; then limit="depth $depth"
else limit="depth $depth within $seconds s a position"
fi
# On hosts, a chunk searched by time that runs past this is given up there.
chunk_limit=""
[ -z "$seconds" ] || [ -z "$hosts" ] || chunk_limit=$((2 * chunk * seconds + 60))
names=()
for ((i = 1; i <= chunks; i++)); do names+=("$(printf 'c%05d' "$i")"); done

# ssh as the chunks use it (GNU parallel and rsync call it): no questions,
# 10 s to connect, a connection that does not answer for 15 s given up, and
# one connection to each host shared by the chunks there (one more for every
# eight jobs of a host, whose sshd may limit the sessions of a connection).
# A failure of a chunk's ssh is written down with the chunk, the host and
# ssh's last words, for the summary; when the connection itself failed, the
# host is taken out of the round's hosts file, which parallel reads again,
# so that no more chunks go there (the last host stays: its chunks fail).
quote() { printf "'%s'" "${1//\'/\'\\\'\'}"; }
if [ -n "$hosts" ]; then
  mkdir "$scratch/ctl"
  {
    echo '#!/bin/sh'
    echo "dir=$(quote "$scratch/ctl")"
    echo "ssh_command=$(quote "${PARALLEL_SSH:-ssh}")"
    echo "me=$(quote "$me")"
    host_list=""
    for login in "${logins[@]}"; do [ "$login" = ":" ] || host_list+=" ${login#*@}"; done
    echo "host_names=$(quote "${host_list# }")"
    cat <<'EOF'
err="$dir/err.$$"
slot=${PARALLEL_JOBSLOT:-1}
start=$(date +%s)
# Told to stop (parallel's time limit), ssh may end as if the connection
# had failed: it is noted as stopped.
stopped=""
trap 'stopped=yes' TERM
$ssh_command -o BatchMode=yes -o ConnectTimeout=10 -o ServerAliveInterval=5 \
  -o ServerAliveCountMax=3 -o ControlMaster=auto -o "ControlPath=$dir/%C.$(((slot - 1) / 8))" \
  -o ControlPersist=60 "$@" 2>"$err"
status=$?
[ -z "$stopped" ] || status=143
# (Two chunks that open the first connection at once: one of them goes alone.)
grep -v 'already exists, disabling multiplexing' "$err" >&2
words=$(grep -v '^[[:space:]]*$' "$err" | grep -v 'already exists, disabling multiplexing' | tail -n 1)
rm -f "$err"
[ "$status" -ne 0 ] || exit 0
# The host called: the first word that names one.
host=""
for word; do
  case " $host_names " in *" $word "*) host=$word; break ;; esac
done
[ -n "$host" ] || exit "$status"
# A chunk's own call (parallel also copies its files to every host with the
# values of the last chunk it started in the environment).
job_host=${PARALLEL_SSHLOGIN:-}
job_host=${job_host#*/}
job_host=${job_host#*@}
if [ -n "${PARALLEL_SEQ:-}" ] && [ "$job_host" = "$host" ] && [ -n "${ANALYSE_SUITE_ATTEMPTS:-}" ]; then
  case " $* " in *" rsync --server"*) kind=copy ;; *) kind=run ;; esac
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$PARALLEL_SEQ" "$host" "$status" "$start" "$(date +%s)" "$kind" \
    "$words" >>"$ANALYSE_SUITE_ATTEMPTS"
fi
logins=${ANALYSE_SUITE_LOGINS:-}
if [ "$status" -eq 255 ] && [ -n "$logins" ] && command -v flock >/dev/null 2>&1; then
  (
    flock 9
    others() {
      awk -v host="$host" '{ name = $0; sub(/^[0-9]+\//, "", name); sub(/^[^@]*@/, "", name) } name != host' \
        "$logins"
    }
    if [ "$(others | wc -l)" -lt "$(wc -l <"$logins")" ] && [ "$(others | wc -l)" -gt 0 ]; then
      others >"$logins.new"
      changes=$(($(cat "$logins.changes" 2>/dev/null || echo 0) + 1))
      echo "$changes" >"$logins.changes"
      mv "$logins.new" "$logins"
      # parallel reads the file again when its time moves on by 2 s.
      touch -d "@$((2 * changes + 1))" "$logins"
      # (Descriptor 4 is the script's standard error: parallel drops what
      # the tries of a chunk that it runs again print.)
      { echo "$me: host $host failed (${words:-the connection to it broke}): no more chunks go there"; } \
        2>/dev/null >&4 || true
    fi
  ) 9>"$logins.lock"
fi
exit "$status"
EOF
  } >"$scratch/ssh"
  chmod +x "$scratch/ssh"
fi

# Which hosts answer now, with rsync and the program: "live" gets their
# indices; the others are named and left out.
check="command -v rsync >/dev/null 2>&1 || { echo 'it has no rsync'; exit 1; }"
if [ "$copy_program" = no ]; then
  check="$check; [ -x $(quote "$program") ] || { echo $(quote "it cannot run $program"); exit 1; }"
fi
probe_hosts() {
  local i pids=()
  live=()
  for i in "${!logins[@]}"; do
    [ "${logins[$i]}" != ":" ] || continue
    timeout 60 "$scratch/ssh" "${logins[$i]}" "$check" </dev/null >"$scratch/probe.$i" 2>&1 &
    pids[i]=$!
  done
  for i in "${!logins[@]}"; do
    if [ "${logins[$i]}" = ":" ] || wait "${pids[i]}"; then
      live+=("$i")
      [[ " ${used[*]-} " == *" $i "* ]] || used+=("$i")
    else
      reason=$(grep -v '^[[:space:]]*$' "$scratch/probe.$i" | tail -n 1 || true)
      echo "$me: host ${logins[$i]} is left out: ${reason:-no answer within 60 s}" >&2
    fi
  done
}

# At a terminal parallel's bar shows the progress, otherwise a line for
# every chunk done.  The lines go through the standard output the script
# already has open (descriptor 3 is a copy of it): opening /dev/stdout
# afresh would truncate a file that the output is written to, and the
# lines before them would be lost.
progress=()
if [ -t 2 ]; then
  progress=(--bar)
  exec 3>/dev/null
else
  exec 3>&1
fi
if [ -n "$hosts" ]; then
  on="${#logins[@]} hosts ("
  [ ${#logins[@]} -gt 1 ] || on="1 host ("
  for i in "${!logins[@]}"; do
    if [ "${logins[$i]}" = ":" ]; then on+="${host_jobs[$i]} on this machine, "
    else on+="${host_jobs[$i]} on ${logins[$i]}, "
    fi
  done
  on="${on%, })"
  echo "$me: $records records of $in in $chunks chunks of up to $chunk, $limit," \
    "$total_jobs jobs at a time on $on"
else
  echo "$me: $records records of $in in $chunks chunks of up to $chunk, $limit, $jobs jobs at a time"
fi

# A chunk is done when all its records came back without a fault.
done_chunk() {
  local written=0
  [ -f "$scratch/$1.out" ] && written=$(wc -l <"$scratch/$1.out")
  [ "$written" -eq "$(wc -l <"$scratch/$1.epd")" ] && [ -f "$scratch/$1.fault" ] && [ ! -s "$scratch/$1.fault" ]
}

# The rounds: all chunks, then (on hosts) those that no host finished, while
# a host answers.  Every round keeps its chunks (round.R, in the order of
# parallel's sequence numbers), parallel's log of them (joblog.R), the
# failures of their ssh (attempts.R) and the sequence numbers of those done
# (done.R).
pending=("${names[@]}")
round=0
max_rounds=1
[ -z "$hosts" ] || max_rounds=3
status=0
start=$(date +%s.%N)
while [ ${#pending[@]} -gt 0 ] && [ "$round" -lt "$max_rounds" ]; do
  round=$((round + 1))
  printf '%s\n' "${pending[@]}" >"$scratch/round.$round"
  options=(--will-cite --halt soon,fail=1 --joblog "$scratch/joblog.$round" --line-buffer
    "${progress[@]+"${progress[@]}"}")
  if [ -n "$hosts" ]; then
    probe_hosts
    [ ${#live[@]} -gt 0 ] || { status=1; break; }
    for i in "${live[@]}"; do echo "${host_jobs[$i]}/${logins[$i]}"; done >"$scratch/logins.$round"
    touch -d @1 "$scratch/logins.$round"
    export ANALYSE_SUITE_LOGINS="$scratch/logins.$round"
    retries=${#live[@]}
    [ "$retries" -ge 2 ] || retries=2
    options+=(--sshloginfile "$scratch/logins.$round" --jobs 100% --ssh "$scratch/ssh"
      --retries "$retries" --workdir "$scratch")
    # Every file keeps its absolute path on the other hosts (if any).
    if grep -qv '/:$' "$scratch/logins.$round"; then
      options+=(--basefile "$scratch/chunk.sh" --transferfile "$scratch/{}.epd"
        --return "$scratch/{}.out" --return "$scratch/{}.log" --return "$scratch/{}.fault")
      [ "$copy_program" = no ] || options+=(--basefile "$program")
    fi
    [ -z "$chunk_limit" ] || options+=(--timeout "$chunk_limit")
    export ANALYSE_SUITE_ATTEMPTS="$scratch/attempts.$round"
    : >"$ANALYSE_SUITE_ATTEMPTS"
  else
    options+=(--jobs "$jobs")
  fi
  (cd "$scratch" && exec parallel "${options[@]}" sh "$scratch/chunk.sh" "$program" "$st" "$sd" {} \
    ::: "${pending[@]}" >&3 4>&2) &
  runner=$!
  status=0
  wait "$runner" || status=$?
  runner=""
  [ -n "$hosts" ] || break
  # Undone chunks whose last try failed on its own (status 1) stop the run;
  # the others are tried again.
  again=() faulty=no
  : >"$scratch/done.$round"
  for ((seq = 1; seq <= ${#pending[@]}; seq++)); do
    name=${pending[seq - 1]}
    if done_chunk "$name"; then
      echo "$seq" >>"$scratch/done.$round"
      continue
    fi
    exit_status=$(awk -F'\t' -v seq="$seq" 'NR > 1 && $1 == seq { e = $7 } END { print e }' \
      "$scratch/joblog.$round")
    if [ "$exit_status" = 1 ]; then
      faulty=yes
    else
      again+=("$name")
    fi
  done
  [ "$faulty" = no ] || break
  for name in "${again[@]+"${again[@]}"}"; do rm -f "$scratch/$name".{out,log,fault}; done
  pending=("${again[@]+"${again[@]}"}")
done
end=$(date +%s.%N)

# The records of chunk I (first and last), for the messages.
chunk_records() {
  local first=$((($1 - 1) * chunk + 1))
  local last=$((first + chunk - 1))
  [ "$last" -le "$records" ] || last=$records
  echo "$first-$last"
}

# On hosts: a line for every chunk that a host failed, with the hosts that
# failed it and why, and where it was done in the end.
if [ -n "$hosts" ]; then
  declare -A story=()
  for ((r = 1; r <= round; r++)); do
    [ -f "$scratch/done.$r" ] || continue
    mapfile -t ran <"$scratch/round.$r"
    # Every failure of a chunk's ssh, in order; one line per host and chunk
    # when its copying and its run failed alike.
    last_seq="" last_host=""
    while IFS=$'\t' read -r seq login code t0 t1 kind words; do
      name=${ran[seq - 1]}
      host=$login
      [ "$seq:$host" != "$last_seq:$last_host" ] || continue
      last_seq=$seq last_host=$host
      case "$code" in
        255) why=${words:-the connection to it broke after $((t1 - t0)) s} ;;
        1) why="the chunk failed${words:+: $words}" ;;
        143 | 137)
          if [ -n "$chunk_limit" ] && [ $((t1 - t0)) -ge $((chunk_limit - 1)) ]; then
            why="stopped at the time limit of a chunk, $chunk_limit s"
          else
            why="stopped"
          fi ;;
        3) why="the host could not start it" ;;
        *) why="status $code${words:+: $words}" ;;
      esac
      [ "$kind" = run ] || why="copying: $why"
      story[$name]+="failed on $host ($why), "
    done <"$scratch/attempts.$r"
    # Where each chunk of the round ended.
    while IFS=$'\t' read -r seq login code; do
      name=${ran[seq - 1]}
      host=${login#*/}
      host=${host#*@}
      if [ "$code" = 0 ]; then
        if grep -qx "$seq" "$scratch/done.$r"; then
          [ -z "${story[$name]-}" ] || story[$name]+="done on $host"
        else
          story[$name]+="failed on $host (its results did not come back), "
        fi
      fi
    done < <(awk -F'\t' 'NR > 1 { print $1 "\t" $2 "\t" $7 }' "$scratch/joblog.$r")
  done
  for ((i = 1; i <= chunks; i++)); do
    name=${names[i - 1]}
    [ -n "${story[$name]-}" ] || continue
    text=${story[$name]%, }
    done_chunk "$name" || text+="; not done"
    echo "$me: chunk $i of $chunks (records $(chunk_records "$i")): $text" >&2
  done
fi

# Every chunk must have given back all its records.
failed=0
first=1
for ((i = 1; i <= chunks; i++)); do
  name=$(printf 'c%05d' "$i")
  given=$(wc -l <"$scratch/$name.epd")
  last=$((first + given - 1))
  written=0
  [ -f "$scratch/$name.out" ] && written=$(wc -l <"$scratch/$name.out")
  if ! done_chunk "$name"; then
    if [ ! -f "$scratch/$name.log" ]; then
      : # not started after the failure of another chunk, or lost with its host
    else
      failed=$((failed + 1))
      record=$((first + written))
      [ "$record" -le "$last" ] || record=$last
      line=$(sed -n "${record}p" "$scratch/lines")
      echo "$me: chunk $i of $chunks (records $first-$last) failed at record $record" \
        "(line $line of $in): $written of $given records analysed" >&2
      if [ -s "$scratch/$name.log" ]; then
        echo "  the program's last words:" >&2
        grep -v '^[[:space:]]*$' "$scratch/$name.log" | tail -n 5 | sed 's/^/    /' >&2
      fi
    fi
  fi
  first=$((last + 1))
done
undone=0
for name in "${names[@]}"; do done_chunk "$name" || undone=$((undone + 1)); done
if [ "$undone" -gt 0 ] || [ "$status" -ne 0 ]; then
  if [ -n "$hosts" ] && [ "$undone" -gt "$failed" ]; then
    if [ ${#live[@]} -eq 0 ]; then
      echo "$me: no host can be used; $undone of $chunks chunks not analysed" >&2
    else
      echo "$me: $((undone - failed)) of $chunks chunks not analysed: their hosts failed them" \
        "(see above)" >&2
    fi
  elif [ "$failed" -eq 0 ]; then
    echo "$me: GNU parallel failed (status $status); see the messages above" >&2
  fi
  echo "$me: $out not written" >&2
  exit 1
fi
# The results in input order, then their score.
for name in "${names[@]}"; do cat "$scratch/$name.out"; done >"$scratch/all.epd"
merged=$(wc -l <"$scratch/all.epd")
[ "$merged" -eq "$records" ] || fail "$merged of $records records came back; $out not written"
cp "$scratch/all.epd" "$out"
# The time of the whole run, and the nodes searched over it by all jobs.
awk -v a="$start" -v b="$end" -v n="$records" '
  { for (i = 1; i < NF; i++) if ($i == "acn") { v = $(i + 1); sub(";", "", v); nodes += v } }
  END { t = b - a; if (t <= 0) t = 1e-9
    printf "%d records analysed in %.1f s (%.2f s a record); %.0f nodes, %.2f M nodes/s over all jobs\n",
      n, t, t / n, nodes, nodes / t / 1e6 }' "$scratch/all.epd"
mkdir "$scratch/score"
printf 'epdscor ../all.epd\nquit\n' >"$scratch/score/commands"
if [ -x "$program" ]; then
  (cd "$scratch/score" && "$program" input=commands </dev/null >output 2>&1) || true
  # The summary, without the prompts in front of its first line.
  sed -E 's/^((White|Black)\([0-9]+\): )+//' "$scratch/score/output" | grep -E '^(total|solve|unsol)' ||
    echo "$me: epdscor gave no summary" >&2
else
  echo "(score it with: epdscor $out)"
fi
