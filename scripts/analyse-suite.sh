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
#   --hosts FILE    the hosts to run on, one GNU parallel login a line (see
#                   --sshloginfile in parallel(1)): "host", "user@host",
#                   "8/host" for 8 jobs there, ":" for this machine.  N is
#                   the number of jobs on each host that names none.  Every
#                   host needs a login by ssh without a password, and rsync.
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
cleanup() { rm -rf "$scratch"; }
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

host_count=1
if [ -n "$hosts" ]; then
  host_count=$(grep -cEv '^[[:space:]]*(#|$)' "$hosts" || true)
  [ "$host_count" -gt 0 ] || fail "the hosts file $hosts names no host"
fi
if [ -z "$chunk" ]; then
  pieces=$((4 * jobs * host_count))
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
# analysis; the chunk fails unless all of them do.  Plain sh, for any host.
cat >"$scratch/chunk.sh" <<'EOF'
#!/bin/sh
# chunk.sh PROGRAM SECONDS DEPTH NAME, run in the folder that holds NAME.epd.
program=$1 seconds=$2 depth=$3 name=$4
rm -rf "$name.run" && mkdir "$name.run" || exit 1
printf 'verbose 1\nst %s\nsd %s\nepdpfga ../%s.epd ../%s.out\nquit\n' "$seconds" "$depth" "$name" "$name" \
  >"$name.run/commands"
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
names=()
for ((i = 1; i <= chunks; i++)); do names+=("$(printf 'c%05d' "$i")"); done
options=(--will-cite --jobs "$jobs" --halt soon,fail=1 --joblog "$scratch/joblog" --line-buffer)
# At a terminal parallel's bar shows the progress, otherwise a line for
# every chunk done.  The lines go through the standard output the script
# already has open (descriptor 3 is a copy of it): opening /dev/stdout
# afresh would truncate a file that the output is written to, and the
# lines before them would be lost.
if [ -t 2 ]; then
  options+=(--bar)
  exec 3>/dev/null
else
  exec 3>&1
fi
if [ -n "$hosts" ]; then
  # Every file keeps its absolute path on the other hosts.
  options+=(--sshloginfile "$hosts" --workdir "$scratch" --basefile "$scratch/chunk.sh"
    --transferfile "$scratch/{}.epd" --return "$scratch/{}.out" --return "$scratch/{}.log"
    --return "$scratch/{}.fault" --cleanup)
  [ "$copy_program" = yes ] && options+=(--basefile "$program")
fi
echo "$me: $records records of $in in $chunks chunks of up to $chunk," \
  "$limit, $jobs jobs at a time${hosts:+ on each of $host_count hosts}"
start=$(date +%s.%N)
(cd "$scratch" && exec parallel "${options[@]}" sh "$scratch/chunk.sh" "$program" "$st" "$sd" {} ::: "${names[@]}" >&3) &
runner=$!
status=0
wait "$runner" || status=$?
runner=""
end=$(date +%s.%N)

# Every chunk must have given back all its records.
failed=0
first=1
for ((i = 1; i <= chunks; i++)); do
  name=$(printf 'c%05d' "$i")
  given=$(wc -l <"$scratch/$name.epd")
  last=$((first + given - 1))
  written=0
  [ -f "$scratch/$name.out" ] && written=$(wc -l <"$scratch/$name.out")
  if [ "$written" -ne "$given" ] || [ -s "$scratch/$name.fault" ]; then
    if [ "$status" -ne 0 ] && [ ! -f "$scratch/$name.log" ]; then
      : # not started after the failure of another chunk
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
if [ "$failed" -gt 0 ] || [ "$status" -ne 0 ]; then
  [ "$failed" -gt 0 ] || echo "$me: GNU parallel failed (status $status); see the messages above" >&2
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
