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
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from tmux_pane import MARKER, Pane, changer_records, check, check_soon, run_scenario


class Shell(Pane):
    """A job-control shell (bash, interactive) in the pane."""

    def __init__(self, folder):
        super().__init__("suspend", folder,
                         "env -i PATH=/usr/bin:/bin HOME=%s TERM=screen LC_ALL=C.UTF-8 PS1='$ ' "
                         "bash --norc --noprofile -i" % folder)
        self.wait_for("$")

    def run_job(self, command):
        """Runs the program alone as the job (a list typed at the prompt
        would go on with its next command when the program stops); its exit
        status and the terminal's modes are taken when the prompt is back."""
        self.type("stty -g > before")
        self.type(command)

    def finish_job(self):
        self.type("echo $? > status; stty -g > after")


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
    check("changer table", changer_records(folder), ([("A", 0), ("G", 5)], []))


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
    quennet = os.path.realpath(quennet)
    return run_scenario("quennet-suspend-", korvett, options, lambda folder: run(Shell(folder), quennet, folder))


if __name__ == "__main__":
    sys.exit(main())
