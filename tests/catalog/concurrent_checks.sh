#!/usr/bin/env bash
# Several "quennet /C" started on one data directory with new discs in four
# drives, at once or a few milliseconds apart (so that one starts while
# another registers or scans), round after round on fresh directories. Only
# one check may write at a time: afterwards every disc is registered exactly
# once under its own catalogue name, every catalogue holds exactly its own
# disc's files, no unfinished catalogue is left, every check either ran to its
# end or was refused, and a refused check says which process holds the
# directory.
# usage: concurrent_checks.sh QUENNET KORVETT SOURCE_DIR
set -euo pipefail
quennet=$(realpath "$1")
korvett=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rounds=6
checks=4

/usr/bin/python3 - "$work" <<'PY'
import os, sys
# Discs E to H: each file name carries its disc's letter, so a mix shows; the
# first ten lie in the root, so each disc has its own root listing.
for letter in "EFGH":
    for i in range(1500):
        d = os.path.join(sys.argv[1], "disc" + letter, "D%02d" % (i // 50) if i >= 10 else "")
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, "%s%05d.DAT" % (letter, i)), "w") as f:
            f.write("x" * (i % 7))
PY
for letter in E F G H; do export "QUENNET_DRIVE_$letter=$work/disc$letter"; done

fail=0
for round in $(seq 1 $rounds); do
  data="$work/data$round"
  "$korvett" --drive E --drive F --drive G --drive H "$data" > /dev/null
  pids=()
  for n in $(seq 1 $checks); do
    (cd "$data" && exec "$quennet" /C < /dev/null > "$work/log$round.$n" 2>&1) &
    pids+=($!)
    [ $((round % 2)) -eq 0 ] && sleep 0.0$((n * 2))
  done
  wait
  if ! /usr/bin/python3 - "$data" "$work" "$round" "$checks" "${pids[*]}" <<'PY'; then
import dbfread, os, re, sys
data, work, rnd, checks, pids = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5].split()
problems = []
discs = [r["NDXFILE"] for r in dbfread.DBF(os.path.join(data, "CTL", "_CDNDX.DBF"), load=True).records]
if len(discs) != 4 or len(set(discs)) != 4:
    problems.append("registered discs: %r" % discs)
changer = {r["DRIVELTR"]: r["NDXFILE"] for r in dbfread.DBF(os.path.join(data, "CTL", "_MDC.DBF"), load=True).records}
if sorted(changer.values()) != sorted(discs):
    problems.append("changer table names %r, disc table %r" % (changer, discs))
for letter, name in sorted(changer.items()):
    want = sorted("%s%05d.DAT" % (letter, i) for i in range(1500))
    try:
        got = sorted(r["FILENAME"] for r in dbfread.DBF(os.path.join(data, "DISKINFO", name), load=True).records)
    except Exception as error:
        problems.append("drive %s: catalogue %s: %s" % (letter, name, error))
        continue
    if got != want:
        problems.append("drive %s: catalogue %s holds %d files, %d of them not its own"
                        % (letter, name, len(got), len(set(got) - set(want))))
leftovers = [f for f in os.listdir(os.path.join(data, "DISKINFO")) if f.startswith("~")]
if leftovers:
    problems.append("unfinished catalogues left: %r" % leftovers)
refused = 0
for n in range(1, checks + 1):
    lines = open(os.path.join(work, "log%s.%d" % (rnd, n)), encoding="utf-8").read().split("\n")
    if "Checking disk changers..." in lines:
        if any(l.startswith("Aborting") for l in lines):
            problems.append("check %d was cut short: %r" % (n, lines))
        continue
    m = re.fullmatch(r"Not started: another Quennet run \(process (\d+)\) is using this data directory\.",
                     lines[1] if len(lines) > 1 else "")
    if lines[0] != "" or not m or m.group(1) not in pids or len([l for l in lines if l]) != 1:
        problems.append("check %d: neither a run nor a refusal: %r" % (n, lines))
    refused += 1
print("round %s: %d of %d checks refused" % (rnd, refused, checks))
for p in problems:
    print("round %s: %s" % (rnd, p))
sys.exit(1 if problems else 0)
PY
    fail=1
  fi
done
exit $fail
