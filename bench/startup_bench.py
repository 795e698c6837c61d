#!/usr/bin/env python3
"""Start-up time of a one-line silent setup under Wine, against two baselines
measured in the same run: an empty NSIS installer built here with makensis
(run with /S) and a trivial console program.

    bench/startup_bench.py [--runs N] [--trace-runs N] [--engine-before FOLDER]

Run by hand from the repository root after building the win64 engine and
builder (cmake --build --preset win64 --target qvxstub qvxbuild); never part
of CI. Needs makensis (Debian's nsis package, listed in scripts/setup.sh).

Everything it makes goes to build/bench/startup/: the setup, the installer,
the console program and a private Wine prefix. One wineserver and the Wine
desktop are kept alive for the whole run, so every program starts warm. The
three programs run in rotating order, round after round, so that load from
other work on the machine falls on all of them alike. It prints the median
and spread of each, the ratios of the medians, and the start-up phases of the
setup from its timing trace (QUORVEX_STARTUP_TRACE).

--engine-before FOLDER names a folder holding an earlier qvxstub.exe and its
qvx.lib: the same one-line setup is then also built with that engine and
timed in the same rounds, so a change is measured against what it replaced.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
TREE = ROOT / "build" / "win64"
ENGINE = TREE / "src" / "bootstrap" / "qvxstub.exe"
BUILDER = TREE / "tools" / "qvxbuild" / "windows" / "qvxbuild.exe"
WORK = ROOT / "build" / "bench" / "startup"
WINE_DIR = WORK / "wine"
WINE_LOADER = "/usr/lib/wine/wine64"

ONE_LINE_SETUP = """\
[setup]
product code = {3D1B6F42-8C5A-4E27-9B13-5F0A7C2E9D41}
title = One Line
resources = resources

[script]
Set Variable(DONE, TRUE)
"""

# The smallest script makensis accepts: a 64-bit Unicode installer with one
# empty section that installs nothing and shows nothing when run with /S.
EMPTY_NSIS = """\
Unicode true
Target amd64-unicode
OutFile "empty.exe"
RequestExecutionLevel user
SilentInstall silent
Section
SectionEnd
"""

TRIVIAL_PROGRAM = "int main(void) { return 0; }\n"


def run(command, **kwargs):
    subprocess.run([str(part) for part in command], check=True, **kwargs)


def wine_run(*arguments):
    """A program under cmake/wine-run in the benchmark's prefix."""
    run([ROOT / "cmake" / "wine-run", "--dir", WINE_DIR, *arguments], stdout=subprocess.DEVNULL)


def wine_environment():
    """The environment cmake/wine-run gives a program in this prefix, so the
    timed runs start the loader directly, without the script around it."""
    environment = dict(os.environ)
    home = WINE_DIR / "home"
    environment.update(
        WINEPREFIX=str(WINE_DIR / "prefix"), WINEARCH="win64", HOME=str(home),
        XDG_CONFIG_HOME=str(home / ".config"), XDG_DATA_HOME=str(home / ".local" / "share"),
        XDG_CACHE_HOME=str(home / ".cache"), WINEDEBUG="-all", WINELOADER=WINE_LOADER,
        WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml=")
    environment.pop("DISPLAY", None)
    environment.pop("WAYLAND_DISPLAY", None)
    return environment


def windows_path(path):
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


def build_setup(name, engine, archive_library):
    wine_run(BUILDER, "--engine", engine, "--archive-library", archive_library, "--out", WORK / name,
             "--name", "oneline", WORK / "source" / "setup.qvs")
    return [WORK / name / "oneline.exe", "/s"]


def prepare(engine_before):
    for built in (ENGINE, BUILDER):
        if not built.is_file():
            sys.exit(f"startup_bench: {built} is missing; build the win64 targets qvxstub and qvxbuild first")
    if shutil.which("makensis") is None:
        sys.exit("startup_bench: makensis is missing (Debian package nsis; scripts/setup.sh installs it)")
    if WORK.exists():
        subprocess.run([ROOT / "cmake" / "wine-run", "--dir", WINE_DIR, "--stop"], check=False)
        shutil.rmtree(WORK)
    (WORK / "source" / "resources").mkdir(parents=True)
    (WORK / "setup").mkdir()

    # A fresh prefix, its wineserver kept alive and the desktop held open for
    # as long as this process lives.
    os.environ["QUORVEX_WINESERVER_LINGER"] = "600"
    run([ROOT / "cmake" / "wine-run", "--dir", WINE_DIR, "--prepare"])

    (WORK / "source" / "setup.qvs").write_text(ONE_LINE_SETUP)
    (WORK / "source" / "resources" / "readme.txt").write_text("The one-line setup's resources.\n")
    programs = {"one-line setup /s": build_setup("setup", ENGINE, ENGINE.parent / "qvx.lib")}
    if engine_before is not None:
        programs["one-line setup /s, before"] = build_setup(
            "setup-before", engine_before / "qvxstub.exe", engine_before / "qvx.lib")

    (WORK / "nsis").mkdir()
    (WORK / "nsis" / "empty.nsi").write_text(EMPTY_NSIS)
    run(["makensis", "-V1", "empty.nsi"], cwd=WORK / "nsis")

    (WORK / "trivial").mkdir()
    (WORK / "trivial" / "trivial.c").write_text(TRIVIAL_PROGRAM)
    run(["x86_64-w64-mingw32-gcc", "-O2", "-s", "-o", "trivial.exe", "trivial.c"], cwd=WORK / "trivial")

    programs["empty NSIS installer /S"] = [WORK / "nsis" / "empty.exe", "/S"]
    programs["trivial console program"] = [WORK / "trivial" / "trivial.exe"]
    return programs


def time_once(command, environment):
    start = time.perf_counter()
    completed = subprocess.run([WINE_LOADER, *map(str, command)], env=environment, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seconds = time.perf_counter() - start
    if completed.returncode != 0:
        sys.exit(f"startup_bench: {command[0]} exited with {completed.returncode}")
    return seconds


def quantile(values, fraction):
    ordered = sorted(values)
    position = fraction * (len(ordered) - 1)
    low = int(position)
    high = min(low + 1, len(ordered) - 1)
    return ordered[low] + (ordered[high] - ordered[low]) * (position - low)


def measure(programs, runs, environment):
    names = list(programs)
    for name in names:  # warm the file cache and the server once
        for _ in range(3):
            time_once(programs[name], environment)
    times = {name: [] for name in names}
    for round_number in range(runs):
        shift = round_number % len(names)
        for name in names[shift:] + names[:shift]:
            times[name].append(time_once(programs[name], environment))
    return times


def report(times):
    print(f"\n{'program':<28} {'median':>8} {'p10':>8} {'p90':>8} {'min':>8} {'max':>8}   (seconds, "
          f"{len(next(iter(times.values())))} runs each, interleaved)")
    for name, values in times.items():
        print(f"{name:<28} {statistics.median(values):8.3f} {quantile(values, 0.1):8.3f} "
              f"{quantile(values, 0.9):8.3f} {min(values):8.3f} {max(values):8.3f}")
    median = {name: statistics.median(values) for name, values in times.items()}
    nsis = median["empty NSIS installer /S"]
    trivial = median["trivial console program"]
    print()
    for name in (name for name in times if name.startswith("one-line setup")):
        print(f"{name:<28} / NSIS {median[name] / nsis:5.2f}x   / trivial {median[name] / trivial:5.2f}x   "
              f"above trivial {1000 * (median[name] - trivial):5.0f} ms")
    print(f"{'empty NSIS installer /S':<28}                / trivial {nsis / trivial:5.2f}x   "
          f"above trivial {1000 * (nsis - trivial):5.0f} ms")


def trace_phases(name, command, runs, environment):
    """Median milliseconds from process creation to each traced point."""
    trace_file = WORK / "trace.txt"
    environment = dict(environment, QUORVEX_STARTUP_TRACE=windows_path(trace_file))
    marks = {}
    order = []
    for _ in range(runs):
        trace_file.unlink(missing_ok=True)
        time_once(command, environment)
        for line in trace_file.read_text(encoding="utf-8").splitlines():
            milliseconds, _, label = line.partition("\t")
            if label not in marks:
                marks[label] = []
                order.append(label)
            marks[label].append(float(milliseconds))
    print(f"\ntrace of {name} over {runs} runs: ms since process creation (median), the step from the line "
          f"before (median, and smallest of the runs)")
    previous = [0.0] * runs
    for label in order:
        at = marks[label]
        steps = [now - before for now, before in zip(at, previous)]
        print(f"  {statistics.median(at):8.1f} {statistics.median(steps):+8.1f} {min(steps):+8.1f}  {label}")
        previous = at


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=40, help="timed runs of each program (default 40)")
    parser.add_argument("--trace-runs", type=int, default=10, help="traced runs of the setup (default 10)")
    parser.add_argument("--engine-before", type=Path, help="folder with an earlier qvxstub.exe and qvx.lib")
    arguments = parser.parse_args()

    programs = prepare(arguments.engine_before.resolve() if arguments.engine_before else None)
    environment = wine_environment()
    if arguments.runs > 0:
        report(measure(programs, arguments.runs, environment))
    if arguments.trace_runs > 0:
        for name in (name for name in programs if name.startswith("one-line setup")):
            trace_phases(name, programs[name], arguments.trace_runs, environment)
    subprocess.run([ROOT / "cmake" / "wine-run", "--dir", WINE_DIR, "--stop"], check=False)


if __name__ == "__main__":
    main()
