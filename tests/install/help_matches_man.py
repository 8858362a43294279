#!/usr/bin/python3
"""Each program's --help and its manual page name the same options.

Usage: help_matches_man.py PROGRAM MANPAGE

From --help: the first column of every line indented and starting with "-" or
"/". From the page: the tags (the line after .TP) of the OPTIONS section.
Every "-x", "--long" and "/X" there counts; "--" alone does not.
"""
import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])(--[A-Za-z][\w-]*|-[A-Za-z]|/[A-Z])(?![\w/])")


def help_options(program):
    text = subprocess.run([program, "--help"], capture_output=True, text=True, check=True,
                          stdin=subprocess.DEVNULL).stdout
    found = set()
    for line in text.splitlines():
        if re.match(r"\s+[-/]", line):
            first_column = re.split(r"\s{2,}", line.strip())[0]
            found.update(OPTION.findall(first_column))
    return found


def unroff(line):
    line = re.sub(r"^\.[A-Z]+\s*", "", line)   # .B, .BR, .BI ...
    line = re.sub(r"\\f[BIRP]", "", line)      # font changes
    line = line.replace("\\-", "-").replace("\\&", "").replace('"', "")
    return line


def man_options(page):
    found = set()
    in_options = False
    tag_next = False
    for line in open(page, encoding="utf-8"):
        line = line.rstrip("\n")
        if line.startswith(".SH"):
            in_options = line.split(None, 1)[1:] == ["OPTIONS"]
            continue
        if not in_options:
            continue
        if line == ".TP":
            tag_next = True
        elif tag_next:
            found.update(OPTION.findall(unroff(line)))
            tag_next = False
    return found


def main():
    program, page = sys.argv[1:3]
    in_help, in_page = help_options(program), man_options(page)
    problems = []
    if not in_help:
        problems.append("no option found in --help")
    if not in_page:
        problems.append("no option found in the OPTIONS section")
    for option in sorted(in_help - in_page):
        problems.append("%s is in --help but not in the manual page" % option)
    for option in sorted(in_page - in_help):
        problems.append("%s is in the manual page but not in --help" % option)
    for problem in problems:
        print("%s: %s" % (page, problem))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
