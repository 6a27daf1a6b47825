#!/usr/bin/env python3
"""Checks, after a CTest run of the Windows tree, that every window test ran, once.

    check_window_cases.py BUILD_TREE

BUILD_TREE/tests/window/window_entries.txt names the CTest entries of window_tests and their
role; each entry left the cases it ran in BUILD_TREE/window-cases/ENTRY.xml (GoogleTest's XML
report), and window_tests_listed left what `window_tests.exe --gtest_list_tests` lists. Fails
unless
  - each listed case ran exactly once over the "once" entries (the shards, the long tests and the
    full-disk test): a shard not made, or a case in two of them, fails;
  - each "once" entry left its report (it ran to its end);
  - each "again" entry (the same cases again against another program, locale or resolution) left
    its report, ran at least one case and ran listed cases only; an "again-unless-skipped" entry
    may leave none (its locale is not on the machine).
"""
import sys
import xml.etree.ElementTree as ElementTree
from collections import defaultdict
from pathlib import Path

ROLES = ("once", "again", "again-unless-skipped")


def read_entries(path):
    """The (role, entry) pairs of window_entries.txt, in order."""
    entries = []
    for number, line in enumerate(path.read_text().splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        role, _, name = line.partition(" ")
        if role not in ROLES or not name:
            raise ValueError(f"{path}:{number}: not a role and an entry: {line!r}")
        entries.append((role, name))
    return entries


def read_cases(path, ran_only):
    """The cases (Suite.Name) of a GoogleTest XML report; with ran_only those it ran."""
    cases = []
    for suite in ElementTree.parse(path).getroot().iter("testsuite"):
        for case in suite.iter("testcase"):
            if ran_only and case.get("status") != "run":
                continue
            cases.append(f"{suite.get('name')}.{case.get('name')}")
    return cases


def is_disabled(case):
    return any(part.startswith("DISABLED_") for part in case.split("."))


def check(tree):
    """The problems found, one line each; none when every case ran once."""
    tree = Path(tree)
    reports = tree / "window-cases"
    entries = read_entries(tree / "tests" / "window" / "window_entries.txt")
    problems = []
    listing = reports / "window_tests_listed.xml"
    if not listing.is_file():
        return [f"no list of the window tests ({listing}): the entry window_tests_listed did not run"]
    listed = [case for case in read_cases(listing, ran_only=False) if not is_disabled(case)]
    if not listed:
        problems.append(f"{listing} lists no window test")
    listed_set = set(listed)

    runs = defaultdict(list)  # case -> the "once" entries that ran it
    for role, name in entries:
        report = reports / f"{name}.xml"
        if not report.is_file():
            if role != "again-unless-skipped":
                problems.append(f"{name} left no report of its cases ({report}): it did not run, or ended before its end")
            continue
        ran = read_cases(report, ran_only=True)
        unlisted = sorted(set(ran) - listed_set)
        if unlisted:
            problems.append(f"{name} ran cases that the program does not list: {', '.join(unlisted)}")
        if role == "once":
            for case in ran:
                runs[case].append(name)
        elif not ran:
            problems.append(f"{name} ran no case")

    never = [case for case in listed if not runs[case]]
    if never:
        problems.append(f"{len(never)} listed cases ran in none of the shards and long-test entries: {', '.join(never)}")
    for case in listed:
        if len(runs[case]) > 1:
            problems.append(f"{case} ran {len(runs[case])} times, in {', '.join(runs[case])}")
    return problems


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    problems = check(argv[1])
    if problems:
        for problem in problems:
            print(f"window cases: {problem}")
        print(f"window cases: FAILED, {len(problems)} problems", file=sys.stderr)
        return 1
    entries = read_entries(Path(argv[1]) / "tests" / "window" / "window_entries.txt")
    once = sum(1 for role, _ in entries if role == "once")
    listed = [case for case in read_cases(Path(argv[1]) / "window-cases" / "window_tests_listed.xml", ran_only=False)
              if not is_disabled(case)]
    print(f"window cases: each of the {len(listed)} listed cases ran once over {once} entries")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
