#!/usr/bin/python3
"""The interactive mode in a real terminal (tmux), as a new user meets it.

Usage: interactive.py QUENNET KORVETT SCENARIO

Each scenario makes a data folder with korvett, starts quennet in an 80x25
tmux pane, types keys with send-keys, reads the screen with capture-pane and
checks the changer table afterwards with an independent xBase reader.
"""
import fcntl
import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from tmux_pane import MARKER, Pane, changer_records, check, check_soon, run_scenario


class Terminal(Pane):
    """quennet alone in the pane, started from a shell line that keeps the
    terminal's modes before and after it and its exit status."""

    def __init__(self, quennet, folder):
        # The program's own process id goes to "pid" (exec keeps it), for the
        # scenarios that kill it.
        command = ("stty -g > before; LC_ALL=C.UTF-8 sh -c 'echo $$ > pid; exec \"$0\"' '%s'; "
                   "echo $? > status; stty -g > after; sleep 60" % quennet)
        super().__init__("interactive", folder, command)

    def wait_for_exit(self, seconds=10):
        self.wait_for_file("after", seconds, "the program did not end")

    def kill(self):
        """SIGKILL: no exit handler runs, nothing is closed or written."""
        with open(os.path.join(self.folder, "pid")) as f:
            os.kill(int(f.read()), signal.SIGKILL)
        self.wait_for_exit()


def check_clean_end(term, folder):
    term.wait_for_exit()
    read = lambda name: open(os.path.join(folder, name)).read().strip()
    check("exit status", read("status"), "0")
    check("terminal settings", read("after"), read("before"))
    check("alternate screen", term.flag("alternate_on"), "0")
    check("screen", "".join(term.screen()).strip(), "")


def list_line(term, list_row):
    """Columns 6 to 12 of list row `list_row` (0 to 11): mark, marker, drive, disc."""
    return term.row(6 + list_row)[5:12]


def marker_row(term):
    rows = [i for i in range(12) if list_line(term, i)[1] == MARKER]
    return rows[0] if len(rows) == 1 else rows


def scenario_declined(term, folder):
    term.wait_for("Add disk now (Y/N)?")
    check("title line", term.row(25).startswith(" Quennet - "), True)
    check("dialog title", term.row(6)[21:57], "\u2561 Multi-Disk Changer Configuration \u255e")
    term.keys("x", "n")
    check_clean_end(term, folder)
    check("changer table", changer_records(folder), ([], []))


def scenario_first_drive(term, folder):
    term.wait_for("Add disk now (Y/N)?")
    term.keys("y")
    term.wait_for("Drive Letter:")
    term.keys("Enter", "e", "Enter")
    term.wait_for("Disk Number:")
    term.keys("0", "Enter")
    term.wait_for("Disk Changer Config")
    check_soon("editor line", lambda: list_line(term, 0), " " + MARKER + "E   0")
    check("editor prompt", term.row(4)[6:29], "<A>dd, <E>dit, <D>elete")
    term.keys("Escape")
    check_clean_end(term, folder)
    check("changer table", changer_records(folder), ([("E", 0)], []))


def scenario_edit_and_mark(term, folder):
    term.wait_for("Disk Changer Config")
    check_soon("first line", lambda: list_line(term, 0), " " + MARKER + "A   0")
    term.keys("a", "g", "Enter", "5", "Escape")       # add G 5 as the fourth line
    check_soon("added line", lambda: list_line(term, 3), " " + MARKER + "G   5")
    term.keys("e", "h", "Down", "1", "2", "Escape")    # edit it to H 12
    check_soon("edited line", lambda: list_line(term, 3), " " + MARKER + "H  12")
    term.keys("Home", "d", "Down", "d")
    check_soon("marked lines", lambda: [list_line(term, i)[0] for i in range(3)], ["D", "D", " "])
    term.keys("Escape")
    check_clean_end(term, folder)
    check("changer table", changer_records(folder), ([("C", 0), ("H", 12)], []))


# Killed while the editor is open: whatever was added, changed or marked on
# screen before the kill is in the table, as another program reads it.
def scenario_killed_after_add(term, folder):
    term.wait_for("Disk Changer Config")
    term.keys("a", "g", "Enter", "5", "Escape")
    check_soon("added line", lambda: list_line(term, 2), " " + MARKER + "G   5")
    term.kill()
    check("changer table", changer_records(folder), ([("A", 0), ("B", 0), ("G", 5)], []))


def scenario_killed_after_edit(term, folder):
    term.wait_for("Disk Changer Config")
    term.keys("e", "h", "Down", "1", "2", "Escape")    # the first line to H 12
    check_soon("edited line", lambda: list_line(term, 0), " " + MARKER + "H  12")
    term.keys("Down", "d")
    check_soon("marked line", lambda: list_line(term, 1)[0], "D")
    term.kill()
    check("changer table", changer_records(folder), ([("H", 12)], [("B", 0)]))


def scenario_killed_after_first_run(term, folder):
    term.wait_for("Add disk now (Y/N)?")
    term.keys("y")
    term.wait_for("Drive Letter:")
    term.keys("Enter", "e", "Enter")
    term.wait_for("Disk Number:")
    term.keys("3", "Enter")
    term.wait_for("Disk Changer Config")
    check_soon("editor line", lambda: list_line(term, 0), " " + MARKER + "E   3")
    term.kill()
    check("changer table", changer_records(folder), ([("E", 3)], []))


# One writer per data directory: the editor finds the directory locked by
# another process, says by which, and ends at a key with the table untouched.
def scenario_locked(term, folder):
    term.wait_for("is using this data directory.")
    check("first line", term.row(10)[14:65].rstrip(), " Another Quennet run (process %d)" % os.getpid())
    term.keys("x")
    check_clean_end(term, folder)
    check("changer table", changer_records(folder), ([("A", 0)], []))


def hold_lock(folder):
    handle = open(os.path.join(folder, "CTL", "QUENNET.LCK"), "w")
    fcntl.lockf(handle, fcntl.LOCK_EX | fcntl.LOCK_NB)  # a POSIX record lock, as the program takes
    return handle


# A check started while the editor is open is refused in one line naming the
# editor's process, and changes nothing.
def scenario_check_while_editing(term, folder, quennet):
    term.wait_for("Disk Changer Config")
    before = open(os.path.join(folder, "CTL", "_MDC.DBF"), "rb").read()
    run = subprocess.run([quennet, "/C"], cwd=folder, stdin=subprocess.DEVNULL, capture_output=True,
                         text=True, timeout=20)
    pid = open(os.path.join(folder, "pid")).read().strip()
    check("check's output", run.stdout,
          "\nNot started: another Quennet run (process %s) is using this data directory.\n" % pid)
    check("changer table bytes", open(os.path.join(folder, "CTL", "_MDC.DBF"), "rb").read() == before, True)
    check("no catalogue directory", os.path.exists(os.path.join(folder, "DISKINFO")), False)
    term.keys("Escape")
    check_clean_end(term, folder)


# (key, top record shown, marker row) after each key, over 40 records.
NAVIGATION = [
    ("Down", 1, 1), ("Down", 1, 2), ("Up", 1, 1), ("NPage", 13, 1), ("End", 29, 11),
    ("PPage", 17, 11), ("Up", 17, 10), ("Home", 1, 0), ("Up", 1, 0), ("End", 29, 11), ("Down", 29, 11),
    ("PPage", 17, 11), ("PPage", 5, 11), ("PPage", 1, 3), ("PPage", 1, 0),
]


def scenario_navigate(term, folder):
    term.wait_for("Disk Changer Config")
    for step, (key, top, row) in enumerate(NAVIGATION):
        term.keys(key)
        check_soon("step %d %s: top record and marker row" % (step, key),
                     lambda: (list_line(term, 0)[4:7].strip(), marker_row(term)), (str(top), row))
    term.keys("Escape")
    check_clean_end(term, folder)
    records, deleted = changer_records(folder)
    check("records kept", (len(records), len(deleted)), (40, 0))


SCENARIOS = {
    "declined": ([], scenario_declined),
    "first_drive": ([], scenario_first_drive),
    "edit_and_mark": (["--drive", "A", "--drive", "B", "--drive", "C"], scenario_edit_and_mark),
    "navigate": (["--changer", "E:40"], scenario_navigate),
    "killed_after_add": (["--drive", "A", "--drive", "B"], scenario_killed_after_add),
    "killed_after_edit": (["--drive", "A", "--drive", "B"], scenario_killed_after_edit),
    "killed_after_first_run": ([], scenario_killed_after_first_run),
    "locked": (["--drive", "A"], scenario_locked),
    "check_while_editing": (["--drive", "A"], scenario_check_while_editing),
}


def main():
    quennet, korvett, name = sys.argv[1:4]
    options, run = SCENARIOS[name]
    quennet = os.path.realpath(quennet)

    def scenario(folder):
        lock = hold_lock(folder) if name == "locked" else None
        term = Terminal(quennet, folder)
        if name == "check_while_editing":
            run(term, folder, quennet)
        else:
            run(term, folder)
        if lock:
            lock.close()

    return run_scenario("quennet-e2e-", korvett, options, scenario)


if __name__ == "__main__":
    sys.exit(main())
