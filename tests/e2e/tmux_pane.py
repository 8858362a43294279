"""What the terminal tests share: a tmux server of their own with one 80x25
pane, the screen read back, keys typed one at a time, the failures a
scenario collects, and the run of a scenario in a data folder made by
korvett, cleaned up however it ends.

The scripts beside it (interactive/, suspend/) import it from this folder.
"""
import os
import shutil
import subprocess
import tempfile
import time

import dbfread

MARKER = "\u00bb"

failures = []
_open_panes = []


class Pane:
    """An 80x25 pane of a tmux server named after `name` and this process,
    running `command` in `folder`."""

    def __init__(self, name, folder, command):
        self.server = "quennet-%s-%d" % (name, os.getpid())
        self.folder = folder
        _open_panes.append(self)
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25", "-c", folder, command)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-u", "-L", self.server] + list(args), check=True,
                              capture_output=True, text=True).stdout

    def screen(self):
        return self.tmux("capture-pane", "-p").split("\n")[:25]

    def row(self, number):
        """Screen row, 1-based, padded to 80 columns."""
        return self.screen()[number - 1].ljust(80)

    def flag(self, name):
        """A tmux format flag of the pane, such as alternate_on or cursor_flag."""
        return self.tmux("display", "-p", "#{%s}" % name).strip()

    def keys(self, *names):
        for name in names:
            self.tmux("send-keys", name)
            time.sleep(0.12)  # one key at a time: a lone Esc must stay lone

    def type(self, line):
        """A line typed at a prompt, then Enter."""
        self.tmux("send-keys", "-l", line)
        self.tmux("send-keys", "Enter")

    def wait_for(self, text, seconds=10):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if any(text in line for line in self.screen()):
                return
            time.sleep(0.05)
        raise AssertionError("never on screen: %r\n%s" % (text, "\n".join(self.screen())))

    def wait_for_file(self, name, seconds=10, what=None):
        """The text of the file `name` of the folder, once it is written."""
        path = os.path.join(self.folder, name)
        deadline = time.time() + seconds
        while time.time() < deadline:
            if os.path.exists(path) and os.path.getsize(path) > 0:
                with open(path) as f:
                    return f.read().strip()
            time.sleep(0.05)
        raise AssertionError("%s\n%s" % (what or name + " never written", "\n".join(self.screen())))

    def close(self):
        subprocess.run(["tmux", "-L", self.server, "kill-server"], capture_output=True)


def check(what, got, want):
    if got != want:
        failures.append("%s: got %r, want %r" % (what, got, want))


def check_soon(what, read, want, seconds=5):
    """Like check, for a screen that may still be catching up with the keys."""
    deadline = time.time() + seconds
    got = read()
    while got != want and time.time() < deadline:
        time.sleep(0.05)
        got = read()
    check(what, got, want)


def changer_records(folder):
    """(drive, disc) of the changer table's records, read with an independent
    xBase reader: the live ones and the deleted ones, each in record order."""
    table = dbfread.DBF(os.path.join(folder, "CTL", "_MDC.DBF"), load=True)
    pairs = lambda records: [(r["DRIVELTR"], r["DISKNUM"]) for r in records]
    return pairs(table.records), pairs(table.deleted)


def run_scenario(prefix, korvett, options, scenario):
    """Makes a data folder with `korvett options`, runs `scenario(folder)`,
    closes every pane and removes the folder; prints the failures and gives
    the exit status (1 when there were any)."""
    folder = tempfile.mkdtemp(prefix=prefix)
    try:
        subprocess.run([korvett] + options + [folder], check=True, capture_output=True)
        scenario(folder)
    except AssertionError as error:
        failures.append(str(error))
    finally:
        for pane in _open_panes:
            pane.close()
        shutil.rmtree(folder, ignore_errors=True)
    for failure in failures:
        print(failure)
    return 1 if failures else 0
