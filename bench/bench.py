#!/usr/bin/env python3
"""bmedit against its floor and its peers, on the same keys, in pseudo-terminals of its own.

    python3 bench/bench.py [--runs N]

Runs build/bmedit (build it first: cmake --preset release && cmake --build build), a floor
(bench/floor.c: raw mode, one byte shown, every key echoed, Esc ends it), `dialog --form`
with eight fields and `whiptail --inputbox` (Debian: apt-get install dialog whiptail) on one
scripted session, each run on a fresh copy of the demo save, the programs alternating, and
prints the medians with their targets. It is a measurement, not a test: it exits 0 whatever
the figures, and 1 with the reason when a program does not go through the session (one that
is still running 5 s after the closing Esc is stopped).

The session: two Downs, Backspace, 1 2 3, eight Downs, Esc; in an 80x25 pseudo-terminal with
TERM=xterm-256color and LANG=C.UTF-8. The harness plays the terminal's part in the start-up
exchange as an xterm whose alternate screen works: the cursor reports (CSI 6 n), the
secondary and primary device attributes (CSI > c, CSI c) and, in the runs "with kitty", the
kitty keyboard query (CSI ? u) as such a terminal does; once the program has pushed the
protocol's flags it sends Esc as CSI 27 u.

The DOS part (bench/dos_timing.py) runs build/dos/BMEDIT.COM on the same keys in DOSBox at
cycles=auto (DOSBox's default), fixed 7800 (a 386DX at 33 MHz) and max, `--dos-runs` times
each, and times it by the BIOS clock inside DOS.
"""

import argparse
import os
import platform
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time

import fcntl
import termios

import dos_timing

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BMEDIT = os.path.join(ROOT, "build", "bmedit")
BMEDIT_COM = os.path.join(ROOT, "build", "dos", "BMEDIT.COM")
BUILD_LISTS = os.path.join(ROOT, "build", "bmedit-lists.sh")  # the configure's figures
DEMO_GAME = os.path.join(ROOT, "examples", "demo-game")
COLUMNS, ROWS = 80, 25
QUIET_S = 0.040  # a frame is complete when nothing more comes for this long
PATIENCE_S = 5.0  # for the first frame and the end
KEY_PATIENCE_S = 0.3  # a key that shows nothing by then shows nothing (Esc: PATIENCE_S)
END_PATIENCE_S = 5.0  # from Esc to the program's end; a program still running then is stopped

DOWN = "Down"
SESSION = [DOWN, DOWN, "BSpace", "1", "2", "3"] + [DOWN] * 8 + ["Esc"]
DIGIT_STEPS = [3, 4, 5]
MOVE_STEPS = [0, 1] + list(range(6, 14))

ENVIRONMENT = {
    "TERM": "xterm-256color",
    "LANG": "C.UTF-8",
    "LC_ALL": "C.UTF-8",
    "PATH": "/usr/bin:/bin",
    "HOME": "/nonexistent",
}


class SessionFailed(Exception):
    """A program did not go through the session: no figures can come of it."""


def key_bytes(key, application_cursor, kitty_pushed):
    if key == DOWN:
        return b"\x1bOB" if application_cursor else b"\x1b[B"
    if key == "BSpace":
        return b"\x7f"
    if key == "Esc":
        return b"\x1b[27u" if kitty_pushed else b"\x1b"
    return key.encode()


class Terminal:
    """The master side of a pseudo-terminal with a program on its slave side."""

    def __init__(self, argv, directory, kitty, environment):
        self.kitty = kitty
        self.output = bytearray()
        self.answered = 0  # how far the output was searched for questions
        self.application_cursor = False
        self.kitty_pushed = False
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        os.set_inheritable(master, False)
        # Spawned, not forked: a fork of this interpreter would cost the start more than the
        # programs take. A session of its own opening the terminal makes it the controlling
        # one.
        actions = [(os.POSIX_SPAWN_OPEN, 0, os.ttyname(slave), os.O_RDWR, 0),
                   (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2)]
        here = os.getcwd()
        os.chdir(directory)
        try:
            self.start = time.perf_counter()
            self.pid = os.posix_spawn(argv[0], argv, environment, file_actions=actions,
                                      setsid=True)
        finally:
            os.chdir(here)
        os.close(slave)
        self.master = master
        self.ended = False
        self.peak_kb = None

    def _answer(self):
        """Answers what the program asked, as the terminal would."""
        text = bytes(self.output)
        while True:
            questions = [(text.find(q, self.answered), q) for q in
                         (b"\x1b[?u", b"\x1b[c", b"\x1b[>c", b"\x1b[6n", b"\x1b[>1u",
                          b"\x1b[?1h", b"\x1b[?1l")]
            questions = [(at, q) for at, q in questions if at >= 0]
            if not questions:
                return
            at, question = min(questions)
            self.answered = at + len(question)
            if question == b"\x1b[?u" and self.kitty:
                os.write(self.master, b"\x1b[?0u")
            elif question == b"\x1b[c":
                os.write(self.master, b"\x1b[?62;22c")
            elif question == b"\x1b[>c":
                os.write(self.master, b"\x1b[>41;380;0c")
            elif question == b"\x1b[6n":  # the cursor, kept apart by the alternate screen
                os.write(self.master, b"\x1b[1;1R")
            elif question == b"\x1b[>1u":
                self.kitty_pushed = True
            elif question == b"\x1b[?1h":
                self.application_cursor = True
            elif question == b"\x1b[?1l":
                self.application_cursor = False

    def read_burst(self, patience_s=PATIENCE_S):
        """Reads until the output has been quiet for QUIET_S (or the program ended, or nothing
        came within `patience_s`); returns (time of the first byte, time of the last byte,
        bytes), times from the start."""
        first = last = None
        chunk = bytearray()
        deadline = time.perf_counter() + patience_s
        while not self.ended:
            wait = QUIET_S if first is not None else deadline - time.perf_counter()
            if wait <= 0:
                break
            ready, _, _ = select.select([self.master], [], [], wait)
            if not ready:
                if first is not None:
                    break
                continue
            try:
                data = os.read(self.master, 65536)
            except OSError:
                data = b""
            now = time.perf_counter() - self.start
            if not data:
                self.ended = True
                break
            if first is None:
                first = now
            last = now
            chunk += data
            self.output += data
            self._answer()
        return first, last, bytes(chunk)

    def note_peak_memory(self):
        """VmHWM: the program's peak resident memory so far, in KB."""
        try:
            with open(f"/proc/{self.pid}/status") as status:
                for line in status:
                    if line.startswith("VmHWM:"):
                        self.peak_kb = int(line.split()[1])
        except OSError:
            pass

    def send(self, key):
        if key == "Esc":
            self.note_peak_memory()  # the program is about to end
        sent = time.perf_counter() - self.start
        os.write(self.master, key_bytes(key, self.application_cursor, self.kitty_pushed))
        return sent

    def wait_for_end(self, patience_s):
        """Reads until the program ends, for at most `patience_s`; the bytes read."""
        deadline = time.perf_counter() + patience_s
        burst = b""
        while not self.ended:
            left = deadline - time.perf_counter()
            if left <= 0:
                break
            _, _, more = self.read_burst(left)
            burst += more
        return burst

    def screen_text(self):
        """The rows of what the program showed last that are not blank."""
        screen = Screen()
        screen.feed(bytes(self.output))
        rows = ["".join(cell[0] for cell in row).rstrip() for row in screen.cells]
        return [row for row in rows if row]

    def stop(self):
        """Ends the program if it still runs, and reaps it."""
        if self.pid is None:
            return
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.master)
        self.pid = None

    def finish(self):
        """Reads what is left and reaps the program; its peak resident memory in KB."""
        self.wait_for_end(PATIENCE_S)
        if not self.ended:
            raise SessionFailed("it did not end after the session's last key")
        os.waitpid(self.pid, 0)
        os.close(self.master)
        self.pid = None
        return self.peak_kb


def run_session(argv, kitty=False, colorterm=None):
    # On a memory file system where there is one: the figures are the program's and the
    # terminal's, not the disk's (saving flushes the file to it).
    memory = "/dev/shm" if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK) else None
    directory = tempfile.mkdtemp(prefix="bmedit-bench-", dir=memory)
    try:
        shutil.copytree(DEMO_GAME, directory, dirs_exist_ok=True)
        environment = dict(ENVIRONMENT, COLORTERM=colorterm) if colorterm else ENVIRONMENT
        terminal = Terminal(argv, directory, kitty, environment)
        try:
            first, last, frame = terminal.read_burst()
            result = {"first_frame_ms": (last or 0) * 1000, "frames": [frame], "steps": []}
            for step, key in enumerate(SESSION):
                if terminal.ended:
                    raise SessionFailed(f"it ended before step {step + 1} of the session "
                                        f"({key})")
                sent = terminal.send(key)
                first, last, burst = terminal.read_burst(PATIENCE_S if key == "Esc" else
                                                         KEY_PATIENCE_S)
                if key == "Esc":  # the closing, to the program's end
                    burst += terminal.wait_for_end(END_PATIENCE_S)
                    if not terminal.ended:
                        raise SessionFailed(
                            f"it did not end within {END_PATIENCE_S:.0f} s of Esc (a value of "
                            f"the save out of its field's limits keeps the form open)")
                result["steps"].append({
                    "key": key,
                    "bytes": burst,
                    "latency_ms": ((first - sent) * 1000) if first is not None else None,
                })
            result["peak_kb"] = terminal.finish()
        except SessionFailed as failure:
            shown = "\n".join("    " + row for row in terminal.screen_text())
            raise SessionFailed(f"{' '.join(argv)}: {failure}; it showed last:\n{shown}") \
                from None
        finally:
            terminal.stop()
        result["total_bytes"] = len(terminal.output)
        result["closing_bytes"] = len(result["steps"][-1]["bytes"])
        return result
    finally:
        shutil.rmtree(directory, ignore_errors=True)


# ---- The fewest bytes for a frame of bmedit -------------------------------------------------

ANSI_OF_PC = [0, 4, 2, 6, 1, 5, 3, 7]


class Screen:
    """As much of an xterm as bmedit's output needs: cells, colours, the cursor."""

    def __init__(self):
        self.cells = [[(" ", 7, 0) for _ in range(COLUMNS)] for _ in range(ROWS)]
        self.row = self.column = 0
        self.pen = (7, 0)
        self.visible = True

    def snapshot(self):
        return [row[:] for row in self.cells], (self.row, self.column), self.visible, self.pen

    def feed(self, data):
        text = data.decode("utf-8", "replace")
        i = 0
        while i < len(text):
            c = text[i]
            if c == "\x1b" and i + 1 < len(text) and text[i + 1] == "[":
                j = i + 2
                while j < len(text) and not ("@" <= text[j] <= "~"):
                    j += 1
                self._csi(text[i + 2:j], text[j] if j < len(text) else "")
                i = j + 1
                continue
            if c == "\r":
                self.column = 0
            elif c == "\n":
                self.row = min(self.row + 1, ROWS - 1)
            elif c == "\b":
                self.column = max(self.column - 1, 0)
            elif c >= " ":
                if self.row < ROWS and self.column < COLUMNS:
                    self.cells[self.row][self.column] = (c,) + self.pen
                self.column = min(self.column + 1, COLUMNS - 1)
            i += 1

    def _csi(self, parameters, final):
        private = parameters[:1] in ("?", ">", "<", "=")
        numbers = [int(p) if p.isdigit() else 0 for p in parameters.lstrip("?><=").split(";")]
        n = numbers[0] if numbers and numbers[0] else 1
        if private:
            if parameters == "?25h":
                self.visible = True
            elif parameters == "?25l":
                self.visible = False
            return
        if final == "H":
            self.row = (numbers[0] or 1) - 1 if numbers else 0
            self.column = (numbers[1] or 1) - 1 if len(numbers) > 1 else 0
        elif final == "A":
            self.row = max(self.row - n, 0)
        elif final == "B":
            self.row = min(self.row + n, ROWS - 1)
        elif final == "C":
            self.column = min(self.column + n, COLUMNS - 1)
        elif final == "D":
            self.column = max(self.column - n, 0)
        elif final == "K":
            for column in range(self.column, COLUMNS):
                self.cells[self.row][column] = (" ",) + self.pen
        elif final == "J":
            self.cells = [[(" ",) + self.pen for _ in range(COLUMNS)] for _ in range(ROWS)]
        elif final == "m":
            foreground, background = self.pen
            for p in numbers if parameters else [0]:
                if p == 0:
                    foreground, background = 7, 0
                elif 30 <= p <= 37 or 90 <= p <= 97:
                    foreground = p
                elif 40 <= p <= 47:
                    background = p
            self.pen = (foreground, background)


def move_cost(from_position, to_position):
    """The fewest bytes of CUP, CUU/CUD/CUF/CUB, CR, LF and BS from one cell to another."""
    if from_position == to_position:
        return 0
    (r0, c0), (r, c) = from_position, to_position
    cup = 3 + (len(str(r + 1)) if (r, c) != (0, 0) else 0) + (1 + len(str(c + 1)) if c else 0)
    csi = lambda count: 3 + (len(str(count)) if count != 1 else 0)
    vertical = 0 if r == r0 else (min(r - r0, csi(r - r0)) if r > r0 else csi(r0 - r))
    if c == c0:
        horizontal = 0
    elif c == 0:
        horizontal = 1
    elif c > c0:
        horizontal = csi(c - c0)
    else:
        horizontal = min(csi(c0 - c), c0 - c, 1 + csi(c))
    return min(cup, vertical + horizontal)


def sgr_cost(pen, colours):
    if pen == colours:
        return 0
    parameters = [str(p) for p, q in zip(colours, pen) if p != q]
    return 3 + len(";".join(parameters))


def fewest_bytes(before, after):
    """The fewest bytes that bring the terminal from `before` to `after`: every changed cell
    written (a blank end of a row erased instead where that is shorter), moves and colour
    changes at their cheapest, the cursor put in place; nothing hidden."""
    cells0, cursor, visible0, pen = before
    cells1, target, visible1, _ = after
    total = 0
    for row in range(ROWS):
        changed = [c for c in range(COLUMNS) if cells0[row][c] != cells1[row][c]]
        if not changed:
            continue
        tail = COLUMNS
        while tail > 0 and cells1[row][tail - 1] == cells1[row][COLUMNS - 1] and \
                cells1[row][tail - 1][0] == " ":
            tail -= 1
        for column in changed:
            if column >= tail:
                colours = cells1[row][tail][1:]
                erase = move_cost(cursor, (row, tail)) + sgr_cost(pen, colours) + 3
                write = sum(move_cost(cursor if k == 0 else (row, c), (row, c))
                            for k, c in enumerate(x for x in changed if x >= tail))
                write += sgr_cost(pen, colours) + len([x for x in changed if x >= tail])
                total += min(erase, write)
                pen = colours
                cursor = (row, tail) if erase <= write else (row, changed[-1] + 1)
                break
            glyph, *colours = cells1[row][column]
            colours = tuple(colours)
            total += move_cost(cursor, (row, column)) + sgr_cost(pen, colours)
            total += len(glyph.encode())
            pen = colours
            cursor = (row, min(column + 1, COLUMNS - 1))
    if visible1:
        total += move_cost(cursor, target)
    if visible1 != visible0:
        total += 6
    return total


def field_move_ratios(result):
    screen = Screen()
    screen.feed(result["frames"][0])
    ratios = []
    for index, step in enumerate(result["steps"]):
        before = screen.snapshot()
        screen.feed(step["bytes"])
        if index in MOVE_STEPS:
            fewest = fewest_bytes(before, screen.snapshot())
            ratios.append(len(step["bytes"]) / fewest if fewest else 1.0)
    return ratios


# ---- The runs and the table -----------------------------------------------------------------


def dialog_argv():
    labels = ["Mission", "Nukes", "Shield Level", "Gun Power Up", "Speed Up", "Rapid Fire",
              "Spread Shot", "Mega Laser Parts"]
    values = ["5", "3", "2", "2", "1", "0", "1", "0"]
    argv = [shutil.which("dialog") or "/usr/bin/dialog", "--form", "Settings", "20", "60", "10"]
    for row, (label, value) in enumerate(zip(labels, values), start=1):
        argv += [label, str(row), "1", value, str(row), "20", "10", "0"]
    return argv


def whiptail_argv():
    return [shutil.which("whiptail") or "/usr/bin/whiptail", "--inputbox", "Mission", "8", "40",
            "5"]


def build_floor(directory):
    floor = os.path.join(directory, "floor")
    subprocess.run(["cc", "-O2", "-o", floor, os.path.join(ROOT, "bench", "floor.c")],
                   check=True)
    return floor


def dos_budget():
    """BMEDIT.COM's size budget, as the build's configure wrote it; None without a build."""
    try:
        with open(BUILD_LISTS) as lists:
            for line in lists:
                if line.startswith("dos_budget="):
                    return int(line.split("=", 1)[1])
    except (OSError, ValueError):
        pass
    return None


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else float("nan")


def summarise(results):
    digits = [len(r["steps"][i]["bytes"]) for r in results for i in DIGIT_STEPS]
    moves = [len(r["steps"][i]["bytes"]) for r in results for i in MOVE_STEPS]
    return {
        "first_frame_ms": median(r["first_frame_ms"] for r in results),
        "latency_ms": median(r["steps"][i]["latency_ms"] for r in results for i in DIGIT_STEPS),
        "digit_bytes": median(digits),
        "move_bytes": median(moves),
        "closing_bytes": median(r["closing_bytes"] for r in results),
        "total_bytes": median(r["total_bytes"] for r in results),
        "esc_ms": median(r["steps"][-1]["latency_ms"] for r in results),
        "peak_kb": median(r["peak_kb"] for r in results),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--program", default=BMEDIT, help="the bmedit to measure")
    parser.add_argument("--dos-runs", type=int, default=5,
                        help="runs of BMEDIT.COM at each DOSBox speed (0: no DOS part)")
    arguments = parser.parse_args()
    bmedit = arguments.program
    if not os.access(bmedit, os.X_OK):
        print(f"build/bmedit is missing: cmake --preset release && cmake --build build")
        return 0
    peers = [name for name in ("dialog", "whiptail") if shutil.which(name)]
    scratch = tempfile.mkdtemp(prefix="bmedit-bench-floor-")
    try:
        floor = build_floor(scratch)
        programs = {
            "bmedit": ([bmedit], False, None),
            "bmedit, kitty": ([bmedit], True, None),
            "bmedit, 24-bit": ([bmedit], False, "truecolor"),
            "floor": ([floor], False, None),
        }
        if "dialog" in peers:
            programs["dialog --form"] = (dialog_argv(), False, None)
        if "whiptail" in peers:
            programs["whiptail --inputbox"] = (whiptail_argv(), False, None)
        results = {name: [] for name in programs}
        for _ in range(arguments.runs):
            for name, (argv, kitty, colorterm) in programs.items():
                results[name].append(run_session(argv, kitty, colorterm))
    except SessionFailed as failure:
        print(f"bench: {failure}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    figures = {name: summarise(runs) for name, runs in results.items()}
    ratios = [ratio for r in results["bmedit"] for ratio in field_move_ratios(r)]
    me, kitty, base = figures["bmedit"], figures["bmedit, kitty"], figures["floor"]
    direct = figures["bmedit, 24-bit"]
    dialog = figures.get("dialog --form")
    com_size = os.path.getsize(BMEDIT_COM) if os.path.exists(BMEDIT_COM) else None
    budget = dos_budget()

    print(f"bmedit benchmark: {arguments.runs} runs of each program, medians")
    print(f"machine: {platform.machine()}, {os.cpu_count()} cores, {platform.platform()}")
    print()
    names = list(figures)
    print("| figure | " + " | ".join(names) + " |")
    print("|---|" + "---|" * len(names))
    rows = [
        ("first complete frame (ms)", "first_frame_ms", "{:.2f}"),
        ("key-to-screen latency (ms)", "latency_ms", "{:.3f}"),
        ("bytes per typed digit", "digit_bytes", "{:.0f}"),
        ("bytes per field move", "move_bytes", "{:.0f}"),
        ("bytes after Esc (closing)", "closing_bytes", "{:.0f}"),
        ("bytes, whole session", "total_bytes", "{:.0f}"),
        ("Esc acted on after (ms)", "esc_ms", "{:.2f}"),
        ("peak memory (KB)", "peak_kb", "{:.0f}"),
    ]
    for label, key, form in rows:
        print(f"| {label} | " + " | ".join(form.format(figures[n][key]) for n in names) + " |")
    print()

    checks = [
        ("first frame within 0.5 ms of the floor",
         f"{me['first_frame_ms']:.2f} ms vs {base['first_frame_ms']:.2f} ms",
         me["first_frame_ms"] <= base["first_frame_ms"] + 0.5),
        ("key-to-screen latency within 0.2 ms of the floor's echo",
         f"{me['latency_ms']:.3f} ms vs {base['latency_ms']:.3f} ms",
         me["latency_ms"] <= base["latency_ms"] + 0.2),
        ("1 byte per typed digit at the end of a field", f"{me['digit_bytes']:.0f}",
         me["digit_bytes"] <= 1),
        ("each field move within 1.25 times its fewest bytes",
         f"at most {max(ratios):.2f} times, median {median(ratios):.2f}", max(ratios) <= 1.25),
        ("the closing slide at most 1 KB", f"{me['closing_bytes']:.0f} bytes",
         me["closing_bytes"] <= 1024),
    ]
    if dialog:
        checks.append(("the whole session at most a third of the dialog form's",
                       f"{me['total_bytes']:.0f} vs {dialog['total_bytes']:.0f} bytes",
                       me["total_bytes"] * 3 <= dialog["total_bytes"]))
        checks.append(("the same in 24-bit colour (COLORTERM=truecolor)",
                       f"{direct['total_bytes']:.0f} vs {dialog['total_bytes']:.0f} bytes",
                       direct["total_bytes"] * 3 <= dialog["total_bytes"]))
    checks += [
        ("Esc acted on within 5 ms with the kitty protocol", f"{kitty['esc_ms']:.2f} ms",
         kitty["esc_ms"] <= 5),
        ("Esc acted on within 55 ms without it", f"{me['esc_ms']:.2f} ms", me["esc_ms"] <= 55),
        ("peak memory within 1.2 times the floor's",
         f"{me['peak_kb']:.0f} KB vs {base['peak_kb']:.0f} KB",
         me["peak_kb"] <= 1.2 * base["peak_kb"]),
    ]
    if com_size is not None and budget is not None:
        checks.append((f"BMEDIT.COM at most {budget} bytes", f"{com_size} bytes",
                       com_size <= budget))
    print("| target | measured | met |")
    print("|---|---|---|")
    for target, measured, met in checks:
        print(f"| {target} | {measured} | {'yes' if met else 'NO'} |")
    missing = [name for name in ("dialog", "whiptail") if name not in peers]
    if missing:
        print(f"\n(not installed, left out: {', '.join(missing)}; apt-get install dialog whiptail)")
    print_set_part(bmedit, max(arguments.runs, 50))
    if arguments.dos_runs > 0:
        print_dos_part(arguments.dos_runs)
    return 0


def spawn_time_ms(argv, directory):
    """The wall time of one run of `argv` in `directory`, from its spawn to its reaping."""
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        pid = os.posix_spawn(argv[0], argv, os.environ,
                             file_actions=[(os.POSIX_SPAWN_DUP2, null.fileno(), 1),
                                           (os.POSIX_SPAWN_DUP2, null.fileno(), 2)])
        _, status = os.waitpid(pid, 0)
        elapsed = (time.perf_counter() - start) * 1000
    if os.waitstatus_to_exitcode(status) != 0:
        raise SessionFailed(f"{argv} ended with {os.waitstatus_to_exitcode(status)}")
    return elapsed


def print_set_part(bmedit, runs):
    """A --set run (open, read, check, write, flush, the stamp put back) against the floor of
    starting a process at all: a program that returns at once, both on a memory file system,
    so that the disk's flush does not stand in for the program's own cost."""
    memory = "/dev/shm" if os.path.isdir("/dev/shm") else None
    scratch = tempfile.mkdtemp(prefix="bmedit-bench-set-", dir=memory)
    try:
        game = os.path.join(scratch, "game")
        shutil.copytree(DEMO_GAME, game)
        source = os.path.join(scratch, "nothing.c")
        with open(source, "w") as out:
            out.write("int main(void) { return 0; }\n")
        nothing = os.path.join(scratch, "nothing")
        subprocess.run(["cc", "-O2", "-o", nothing, source], check=True)
        set_ms, floor_ms = [], []
        for run in range(runs):
            floor_ms.append(spawn_time_ms([nothing], game))
            set_ms.append(spawn_time_ms(
                [bmedit, "--set", f"nukes={run % 22}", "--set", "shield=4", game], game))
    except SessionFailed as failure:
        print(f"bench: {failure}", file=sys.stderr)
        return
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    where = "tmpfs (/dev/shm)" if memory else "the temporary directory (no /dev/shm)"
    me, base = median(set_ms), median(floor_ms)
    print()
    print(f"bmedit --set on {where}: {runs} runs each, medians")
    print()
    print("| figure | bmedit --set nukes=N --set shield=4 | floor: a process that returns |")
    print("|---|---|---|")
    print(f"| start to end (ms) | {me:.2f} | {base:.2f} |")
    print()
    print("| target | measured | met |")
    print("|---|---|---|")
    print(f"| a --set run within 1 ms of the floor | {me:.2f} ms vs {base:.2f} ms | "
          f"{'yes' if me <= base + 1 else 'NO'} |")


def print_dos_part(runs):
    print()
    dos, problems = dos_timing.measure(runs, os.path.join(ROOT, "build"))
    if dos is None:
        print(f"BMEDIT.COM in DOSBox: {problems}")
        return
    print(f"BMEDIT.COM in DOSBox, emulated time by the PC's timer: {runs} runs at each speed, "
          "means (the slowest key: the worst run)")
    print()
    speeds = [cycles for cycles in dos_timing.SPEEDS if cycles in dos]
    print("| figure | " + " | ".join(f"cycles={cycles}" for cycles in speeds) + " |")
    print("|---|" + "---|" * len(speeds))
    for label, key in (("start to the form (ms)", "form_ms"),
                       ("slowest answer to a key (ms)", "slowest_key_ms"),
                       ("Esc to the prompt (ms)", "esc_ms")):
        print(f"| {label} | " + " | ".join(f"{dos[cycles][key]:.0f}" for cycles in speeds) + " |")
    if "auto" in dos:
        esc_ms = dos["auto"]["esc_ms"]
        print()
        print("| target | measured | met |")
        print("|---|---|---|")
        print(f"| Esc to the prompt within 1 s at DOSBox's default speed | {esc_ms:.0f} ms | "
              f"{'yes' if esc_ms <= 1000 else 'NO'} |")
    if problems:
        print(f"\n({problems})")


if __name__ == "__main__":
    sys.exit(main())
