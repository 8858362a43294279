#!/usr/bin/python3
"""Ctrl+Z and fg, as a user meets them in a shell with job control (tmux).

Usage: suspend.py QUENNET KORVETT SCENARIO

While the program is stopped, the shell must have its terminal back: the
normal screen, a visible cursor and the terminal modes it had before the
program started. After fg the program must have the terminal again: its whole
screen drawn anew (on the alternate screen for the editor), its cursor
hidden, and keys answered at once.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import dbfread

MARKER = "\u00bb"


class Shell:
    def __init__(self, folder):
        self.server = "quennet-suspend-%d" % os.getpid()
        self.folder = folder
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25", "-c", folder,
                  "env -i PATH=/usr/bin:/bin HOME=%s TERM=screen LC_ALL=C.UTF-8 PS1='$ ' "
                  "bash --norc --noprofile -i" % folder)
        self.wait_for("$")

    def tmux(self, *args):
        return subprocess.run(["tmux", "-u", "-L", self.server] + list(args), check=True,
                              capture_output=True, text=True).stdout

    def screen(self):
        return self.tmux("capture-pane", "-p").split("\n")[:25]

    def flag(self, name):
        return self.tmux("display", "-p", "#{%s}" % name).strip()

    def run_job(self, command):
        """Runs the program alone as the job (a list typed at the prompt
        would go on with its next command when the program stops); its exit
        status and the terminal's modes are taken when the prompt is back."""
        self.type("stty -g > before")
        self.type(command)

    def finish_job(self):
        self.type("echo $? > status; stty -g > after")

    def type(self, line):
        self.tmux("send-keys", "-l", line)
        self.tmux("send-keys", "Enter")

    def keys(self, *names):
        for name in names:
            self.tmux("send-keys", name)
            time.sleep(0.12)

    def wait_for(self, text, seconds=10):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if any(text in line for line in self.screen()):
                return
            time.sleep(0.05)
        raise AssertionError("never on screen: %r\n%s" % (text, "\n".join(self.screen())))

    def wait_for_file(self, name, seconds=10):
        path = os.path.join(self.folder, name)
        deadline = time.time() + seconds
        while time.time() < deadline:
            if os.path.exists(path) and os.path.getsize(path) > 0:
                return open(path).read().strip()
            time.sleep(0.05)
        raise AssertionError("%s never written\n%s" % (name, "\n".join(self.screen())))

    def close(self):
        subprocess.run(["tmux", "-L", self.server, "kill-server"], capture_output=True)


failures = []


def check(what, got, want):
    if got != want:
        failures.append("%s: got %r, want %r" % (what, got, want))


def check_soon(what, read, want, seconds=5):
    deadline = time.time() + seconds
    got = read()
    while got != want and time.time() < deadline:
        time.sleep(0.05)
        got = read()
    check(what, got, want)


def suspend_and_check_shell(shell, tag):
    """Ctrl+Z, then the shell's screen and cursor as they were before the
    program (the shell itself puts its own terminal modes back)."""
    shell.keys("C-z")
    shell.wait_for("Stopped")
    check("%s: alternate screen while stopped" % tag, shell.flag("alternate_on"), "0")
    check("%s: cursor visible while stopped" % tag, shell.flag("cursor_flag"), "1")
    check("%s: the shell's lines are on the screen" % tag, any(l.startswith("$") for l in shell.screen()), True)


def scenario_editor(shell, quennet, folder):
    shell.run_job("'%s'" % quennet)
    shell.wait_for("Disk Changer Config")
    for round in (1, 2):
        suspend_and_check_shell(shell, "round%d" % round)
        shell.type("fg")
        shell.wait_for("Disk Changer Config")
        check("round %d: alternate screen after fg" % round, shell.flag("alternate_on"), "1")
        check_soon("round %d: cursor hidden after fg" % round, lambda: shell.flag("cursor_flag"), "0")
        check_soon("round %d: whole screen drawn again" % round,
                   lambda: (shell.screen()[0], shell.screen()[24].startswith(" Quennet - ")),
                   ("\u2591" * 80, True))
    # Raw mode is back: single keys act at once, none is echoed.
    shell.keys("a", "g", "Enter", "5", "Escape")
    check_soon("added line", lambda: shell.screen()[6][5:12], " " + MARKER + "G   5")
    shell.keys("Escape")
    shell.finish_job()
    check("exit status", shell.wait_for_file("status"), "0")
    check("terminal modes at the end", shell.wait_for_file("after"), shell.wait_for_file("before"))
    table = dbfread.DBF(os.path.join(folder, "CTL", "_MDC.DBF"), load=True)
    check("changer table", [(r["DRIVELTR"], r["DISKNUM"]) for r in table.records], [("A", 0), ("G", 5)])


def scenario_check(shell, quennet, folder):
    # A catalogue that cannot be created: the check waits (the engine's report
    # waits for a key) and pauses (three seconds before it ends), and Ctrl+Z
    # meets it in its own code, not in a changer command.
    disc = os.path.join(folder, "disc")
    os.makedirs(disc)
    open(os.path.join(disc, "README.TXT"), "w").write("x")
    open(os.path.join(folder, "DISKINFO"), "w").close()
    shell.run_job("QUENNET_DRIVE_E=%s '%s' /C" % (disc, quennet))
    deadline = time.time() + 10
    while not any("Aborting" in line or "Press a key" in line for line in shell.screen()):
        if time.time() > deadline:
            raise AssertionError("neither a report nor an abort\n" + "\n".join(shell.screen()))
        time.sleep(0.05)
    if any("Press a key" in line for line in shell.screen()):
        suspend_and_check_shell(shell, "key wait")
        shell.type("fg")
        shell.wait_for("Press a key")  # the report is part of the screen drawn again
        shell.keys("x")  # one key, no Enter: raw mode is back
    shell.wait_for("Aborting: cannot create")
    suspend_and_check_shell(shell, "pause")
    shell.type("fg")
    check_soon("last line drawn again after fg",
               lambda: any(line.startswith("Aborting: cannot create") for line in shell.screen()), True)
    shell.wait_for("$", 10)
    shell.finish_job()
    check("exit status", shell.wait_for_file("status"), "0")
    check("terminal modes at the end", shell.wait_for_file("after"), shell.wait_for_file("before"))
    check("cursor visible at the end", shell.flag("cursor_flag"), "1")


SCENARIOS = {
    "editor": (["--drive", "A"], scenario_editor),
    "check": (["--drive", "E"], scenario_check),
}


def main():
    quennet, korvett, name = sys.argv[1:4]
    options, run = SCENARIOS[name]
    folder = tempfile.mkdtemp(prefix="quennet-suspend-")
    shell = None
    try:
        subprocess.run([korvett] + options + [folder], check=True, capture_output=True)
        shell = Shell(folder)
        run(shell, os.path.realpath(quennet), folder)
    except AssertionError as error:
        failures.append(str(error))
    finally:
        if shell:
            shell.close()
        shutil.rmtree(folder, ignore_errors=True)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
