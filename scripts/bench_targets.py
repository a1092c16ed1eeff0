#!/usr/bin/env python3
"""Times Carvell against its OpenCV peer on each target and prints the ratio
tables (scripts/bench-targets.sh builds the programs and runs this).

Each target is a pair of programs that speak the line protocol of
bench/targets/target_bench.h: the Carvell side (bench_carvell_target) and
the peer (bench_opencv_target). Both are started once; then, round after
round, each measurement of one side is followed by the matching one of the
other side, the order reversed every round, so that a slow spell of a
shared machine falls on both sides of a ratio. Every time is the median of
all the calls of all rounds.

    bench_targets.py [--rounds N] [--repeats R] --target NAME FOLDER CARVELL PEER ...

CARVELL and PEER are commands (split at spaces) started in FOLDER, where
the snapshot files are written; PEER may be "-" for none.
"""
import argparse
import os
import shlex
import statistics
import subprocess
import sys

METHODS = ["bicubic", "bilinear", "nearest"]


class Side:
    """One running benchmark program."""

    def __init__(self, command, folder):
        # Paths in the command are taken from here, not from FOLDER.
        words = [os.path.abspath(w) if os.path.exists(w) else w for w in shlex.split(command)]
        self.process = subprocess.Popen(words, cwd=folder, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, bufsize=1)
        self.index = {}
        self.notes = []
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise SystemExit(f"bench_targets: {command} ended before it was ready")
            line = line.strip()
            if line == "ready":
                break
            if line.startswith("note "):
                self.notes.append(line[5:])
            if line.startswith("case "):
                self.index[line[5:]] = len(self.index)

    def run(self, name, repeats):
        self.process.stdin.write(f"{self.index[name]} {repeats}\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().split()
        if not answer or answer[0] != str(self.index[name]):
            raise SystemExit(f"bench_targets: no answer for {name}: {answer}")
        return [float(t) for t in answer[1:]]

    def close(self):
        try:
            self.process.stdin.write("quit\n")
            self.process.stdin.flush()
        except BrokenPipeError:
            pass
        self.process.wait(timeout=60)


def pictures_of(side):
    """The pictures ("8bit/1300x900/+3deg") in the order the program lists them."""
    seen = []
    for name in side.index:
        if name.startswith("floor/"):
            seen.append(name[len("floor/"):])
    return seen


def measure(carvell, peer, rounds, repeats):
    """Every measurement's times over all rounds, by name."""
    times = {}
    pictures = pictures_of(carvell)
    steps = []
    for picture in pictures:
        for method in METHODS:
            steps.append([(carvell, f"nofile/{method}/{picture}"),
                          (peer, f"opencv/{method}/{picture}"),
                          (carvell, f"carvell/{method}/{picture}")])
        steps.append([(carvell, f"snapshot/{picture}"), (carvell, f"bare/{picture}"),
                      (carvell, f"floor/{picture}"), (carvell, f"analysis/{picture}"),
                      (carvell, f"border/{picture}"), (carvell, f"fresh/{picture}"),
                      (carvell, f"points/{picture}"), (carvell, f"wholepoints/{picture}")])
    for r in range(rounds):
        for step in steps:
            for side, name in (step if r % 2 == 0 else reversed(step)):
                if side is None:
                    continue
                times.setdefault(name, []).extend(side.run(name, repeats))
        print(f"  round {r + 1} of {rounds} done", file=sys.stderr, flush=True)
    return {name: statistics.median(values) for name, values in times.items()}, pictures


def ratio(a, b):
    return a / b if a and b else None


def text(value, digits=2):
    return "-" if value is None else f"{value:.{digits}f}"


def print_ratios(name, medians, pictures, peer_name, notes):
    print(f"\n== {name}: Carvell against {peer_name}, median ms a call ==")
    for note in notes:
        print(f"   {note}")
    print("   'no file' is the call without the snapshot's file work, 'end to end' the exported call")
    print(f"{'method/picture':34} {'peer':>8} {'no file':>8} {'ratio':>6} {'end to end':>10} {'ratio':>6}")
    summary = {}
    for method in METHODS:
        for picture in pictures:
            peer = medians.get(f"opencv/{method}/{picture}")
            nofile = medians[f"nofile/{method}/{picture}"]
            whole = medians[f"carvell/{method}/{picture}"]
            r = ratio(nofile, peer)
            summary.setdefault((method, picture.split("/")[0]), []).append((r, ratio(whole, peer)))
            print(f"{method + '/' + picture:34} {text(peer, 3):>8} {text(nofile, 3):>8} {text(r):>6} "
                  f"{text(whole, 3):>10} {text(ratio(whole, peer)):>6}")
    print(f"\n{name}: ratios over both sizes and the three angles (target: no file <= 0.50)")
    print(f"{'method/depth':16} {'median':>7} {'max':>6} {'e2e median':>10} {'e2e max':>8}  target")
    for (method, depth), values in summary.items():
        nofile = [v[0] for v in values if v[0] is not None]
        whole = [v[1] for v in values if v[1] is not None]
        if not nofile:
            continue
        median = statistics.median(nofile)
        met = "met" if max(nofile) <= 0.5 else ("median met" if median <= 0.5 else "missed")
        print(f"{method + '/' + depth:16} {median:7.2f} {max(nofile):6.2f} "
              f"{statistics.median(whole):10.2f} {max(whole):8.2f}  {met}")


def print_nearest_floor(name, medians, pictures):
    print(f"\n{name}: nearest 8-bit against the floor (every input byte read + a nearest warp; "
          "target <= 2.5)")
    print(f"{'picture':24} {'floor':>8} {'nearest':>8} {'ratio':>6}")
    for picture in pictures:
        if not picture.startswith("8bit"):
            continue
        floor = medians[f"floor/{picture}"]
        nearest = medians[f"nofile/nearest/{picture}"]
        print(f"{picture:24} {floor:8.3f} {nearest:8.3f} {ratio(nearest, floor):6.2f}")


def print_fixed_work(name, medians, pictures):
    print(f"\n{name}: the fixed work of a call without the file, its floor: the analysis stages, the border")
    print("   copy (a block of its own each call) and every output pixel's source point in double precision (real")
    print("   points with tenths for bicubic and bilinear, whole points for nearest), nothing sampled")
    print(f"{'method/picture':34} {'analysis':>8} {'border':>7} {'points':>7} {'floor':>7} {'no file':>8} "
          f"{'x floor':>7} {'peer/2':>7}")
    for method in METHODS:
        for picture in pictures:
            analysis = medians[f"analysis/{picture}"]
            border = medians[f"border/{picture}"]
            points = medians[f"{'wholepoints' if method == 'nearest' else 'points'}/{picture}"]
            floor = analysis + border + points
            nofile = medians[f"nofile/{method}/{picture}"]
            peer = medians.get(f"opencv/{method}/{picture}")
            print(f"{method + '/' + picture:34} {analysis:8.3f} {border:7.3f} {points:7.3f} {floor:7.3f} "
                  f"{nofile:8.3f} {ratio(nofile, floor):7.2f} {text(peer / 2 if peer else None, 3):>7}")


def print_border(name, medians, pictures):
    print(f"\n{name}: the border copy against a fresh block of its size allocated, written once and freed")
    print("   (every call releases what it allocates; where the heap gives such blocks back to the system,")
    print("   as the Windows heap does above about 512 KiB, each call's first writes fault in fresh pages)")
    print(f"{'picture':24} {'border':>8} {'fresh':>8}")
    for picture in pictures:
        print(f"{picture:24} {medians[f'border/{picture}']:8.3f} {medians[f'fresh/{picture}']:8.3f}")


def print_snapshot(name, medians, pictures):
    print(f"\n{name}: the snapshot against a bare create + write + close + delete of its bytes "
          "(target <= 1.25)")
    print("   'in call': the exported call less the call without the file, over the three methods")
    print(f"{'picture':24} {'bare':>8} {'snapshot':>8} {'ratio':>6} {'in call':>8} {'ratio':>6}")
    for picture in pictures:
        bare = medians[f"bare/{picture}"]
        snapshot = medians[f"snapshot/{picture}"]
        shares = [medians[f"carvell/{m}/{picture}"] - medians[f"nofile/{m}/{picture}"] for m in METHODS]
        share = statistics.median(shares)
        print(f"{picture:24} {bare:8.3f} {snapshot:8.3f} {ratio(snapshot, bare):6.2f} {share:8.3f} "
              f"{ratio(share, bare):6.2f}")


def print_tables(name, medians, pictures, peer_name, notes):
    print_ratios(name, medians, pictures, peer_name, notes)
    print_nearest_floor(name, medians, pictures)
    print_fixed_work(name, medians, pictures)
    print_border(name, medians, pictures)
    print_snapshot(name, medians, pictures)
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--target", nargs=5, action="append", required=True,
                        metavar=("NAME", "FOLDER", "CARVELL", "PEER", "PEER_NAME"))
    args = parser.parse_args()
    for name, folder, carvell_command, peer_command, peer_name in args.target:
        os.makedirs(folder, exist_ok=True)
        print(f"bench_targets: {name}: {carvell_command} against {peer_command}", file=sys.stderr)
        carvell = Side(carvell_command, folder)
        peer = Side(peer_command, folder) if peer_command != "-" else None
        medians, pictures = measure(carvell, peer, args.rounds, args.repeats)
        carvell.close()
        if peer is not None:
            peer.close()
        print_tables(name, medians, pictures, peer_name, carvell.notes)


if __name__ == "__main__":
    main()
