"""BMEDIT.COM in DOSBox at three speeds: the benchmark's DOS part (bench.py prints it).

DOSBox runs DRIVER.COM (the DOS suite's driver, built with the tests: build/tests/dos/) once
for each run, and the driver runs BMEDIT.COM on a fresh copy of the demo save with the
session's keys typed ahead. The driver reads the BIOS tick count (18.2 ticks a second) at the
program's start, at its first key read (the form is up), at its read of the last key (Esc)
and at its end, and within the tick the count of the timer that makes the ticks (1.19 MHz),
so the figures are emulated time, taken at the DOS side, whatever the host's clock does
meanwhile.

DOSBox's own configuration is left as Debian's DOSBox 0.74 has it (core=auto, cputype=auto,
no frame skip), but for the speed, no window and no sound.
"""

import os
import shutil
import statistics
import struct
import subprocess
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEMO_GAME = os.path.join(ROOT, "examples", "demo-game")

# cycles=auto gives a real-mode program 3,000 instructions a millisecond; fixed 7800 is
# about a 386DX at 33 MHz; max is as fast as the host allows (the DOS suite's setting).
SPEEDS = ["auto", "fixed 7800", "max"]
CLOCKS_PER_MS = 1193182 / 1000

# The session's keys as the BIOS reads them (scan code, character): the terminal part's
# session (two Downs, Backspace, 1 2 3, eight Downs, Esc).
DOWN, BACKSPACE, ESC = 0x5000, 0x0E08, 0x011B
DIGITS = {"1": 0x0231, "2": 0x0332, "3": 0x0433}
SESSION_KEYS = [DOWN, DOWN, BACKSPACE, DIGITS["1"], DIGITS["2"], DIGITS["3"]] + [DOWN] * 8 + [ESC]

# tests/dos/driver_protocol.h: CaseFile and the head of ResultFile.
SCREEN_BYTES = 4000
MAX_KEYS = 2048
KEEP_MODE = 0xFF
RESULT_HEAD = struct.Struct("<4sHBBBBBBHHHHIIII")


def case_file(keys):
    """CASE.BIN: a blank DOS screen, the cursor at the top left, the keys, no snapshots."""
    head = struct.pack("<4sBBBBBBBBHH7HH", b"BMC1", KEEP_MODE, 0, 0, 6, 7, 1, 1, 0, len(keys),
                       0, *([0] * 7), 0)
    screen = b" \x07" * (SCREEN_BYTES // 2)
    return head + screen + struct.pack(f"<{MAX_KEYS}H", *(keys + [0] * (MAX_KEYS - len(keys))))


def read_result(path):
    """(timer clocks to the form, from Esc to the end, and the most between two key reads),
    or None when the run left no sound result."""
    try:
        with open(path, "rb") as result:
            head = result.read(RESULT_HEAD.size)
    except OSError:
        return None
    if len(head) < RESULT_HEAD.size:
        return None
    (magic, exec_error, exit_code, exit_kind, _, _, _, ran_out, keys_read, _, _, _, run,
     first_read, last_key, slowest) = RESULT_HEAD.unpack(head)
    if magic != b"BMR1" or exec_error or exit_kind or exit_code or ran_out:
        return None
    if keys_read != len(SESSION_KEYS):
        return None
    return first_read, run - last_key, slowest


def configuration(drive_c, cycles):
    return (f"[sdl]\noutput=surface\n[cpu]\ncycles={cycles}\n[mixer]\nnosound=true\n"
            f"[speaker]\npcspeaker=false\n[autoexec]\nmount c \"{drive_c}\"\nc:\n"
            "call RUNALL.BAT\nexit\n")


def run_speed(dosbox, programs, cycles, runs):
    """One DOSBox start at `cycles` that runs the session `runs` times; the runs' figures."""
    scratch = tempfile.mkdtemp(prefix="bmedit-bench-dos-")
    try:
        for program in programs:
            shutil.copy(program, scratch)
        batch = "@echo off\r\n"
        for run in range(runs):
            name = f"R{run:03d}"
            game = os.path.join(scratch, name)
            shutil.copytree(DEMO_GAME, game)
            with open(os.path.join(game, "CASE.BIN"), "wb") as case:
                case.write(case_file(SESSION_KEYS))
            batch += f"C:\\DRIVER.COM C:\\BMEDIT.COM C:\\{name} C:\\{name}\r\n"
        with open(os.path.join(scratch, "RUNALL.BAT"), "w", newline="") as out:
            out.write(batch)
        conf = os.path.join(scratch, "dosbox.conf")
        with open(conf, "w") as out:
            out.write(configuration(scratch, cycles))
        environment = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
                           HOME=scratch)
        # Bounded: at its slowest (cycles=auto) a run took 35 s before the block moves.
        try:
            subprocess.run([dosbox, "-conf", conf, "-exit"], env=environment, cwd=scratch,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=60 + 60 * runs, check=False)
        except subprocess.TimeoutExpired:
            return [], f"DOSBox at cycles={cycles} did not finish in time"
        figures = [read_result(os.path.join(scratch, f"R{run:03d}", "RESULT.BIN"))
                   for run in range(runs)]
        failed = figures.count(None)
        figures = [f for f in figures if f is not None]
        return figures, (f"{failed} of {runs} runs at cycles={cycles} left no result"
                         if failed else "")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def measure(runs, build):
    """{cycles: {"form_ms", "esc_ms", "slowest_key_ms", "runs"}} (means over the runs, the
    slowest key at its worst) for the build directory `build`, and the problems met; None and
    the reason when the DOS part cannot run here."""
    dosbox = shutil.which("dosbox")
    programs = [os.path.join(build, "dos", "BMEDIT.COM"),
                os.path.join(build, "tests", "dos", "DRIVER.COM")]
    missing = [path for path in programs if not os.path.exists(path)]
    if dosbox is None or missing:
        return None, ("left out: " + ("dosbox is not installed" if dosbox is None else
                                      f"{', '.join(missing)} not built (BMEDIT_DOS and "
                                      "BMEDIT_TESTS)"))
    table, problems = {}, []
    for cycles in SPEEDS:
        figures, problem = run_speed(dosbox, programs, cycles, runs)
        if problem:
            problems.append(problem)
        if not figures:
            continue
        mean_ms = lambda index: statistics.mean(f[index] for f in figures) / CLOCKS_PER_MS
        table[cycles] = {"form_ms": mean_ms(0), "esc_ms": mean_ms(1),
                         "slowest_key_ms": max(f[2] for f in figures) / CLOCKS_PER_MS,
                         "runs": len(figures)}
    return table, "; ".join(problems)
