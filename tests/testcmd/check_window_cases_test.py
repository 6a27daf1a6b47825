#!/usr/bin/env python3
"""Tests of tests/window/check_window_cases.py on small trees of GoogleTest reports."""
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "window"))
import check_window_cases  # noqa: E402

LISTED = ["Rows.Roll", "Rows.Copy", "Save.Writes", "Save.DISABLED_Later", "Long.Guard"]
ENTRIES = [("once", "shard_0"), ("once", "shard_1"), ("once", "long"),
           ("again", "pattern"), ("again-unless-skipped", "ja_JP")]
# Each entry's cases as a correct run leaves them.
RUNS = {"shard_0": ["Rows.Roll", "Save.Writes"], "shard_1": ["Rows.Copy"], "long": ["Long.Guard"],
        "pattern": ["Save.Writes"], "ja_JP": ["Rows.Roll"]}


def report(cases, listing=False):
    suites = {}
    for case in cases:
        suite, name = case.split(".")
        suites.setdefault(suite, []).append(name)
    status = "" if listing else ' status="run" result="completed"'
    body = "".join(f'<testsuite name="{suite}">' + "".join(f'<testcase name="{n}"{status} />' for n in names) +
                   "</testsuite>" for suite, names in suites.items())
    return f'<?xml version="1.0"?><testsuites>{body}</testsuites>'


def problems_of(entries=ENTRIES, runs=RUNS, listed=LISTED):
    with tempfile.TemporaryDirectory() as tree:
        tree = Path(tree)
        (tree / "tests" / "window").mkdir(parents=True)
        (tree / "window-cases").mkdir()
        (tree / "tests" / "window" / "window_entries.txt").write_text(
            "# role entry\n" + "".join(f"{role} {name}\n" for role, name in entries))
        (tree / "window-cases" / "window_tests_listed.xml").write_text(report(listed, listing=True))
        for name, cases in runs.items():
            (tree / "window-cases" / f"{name}.xml").write_text(report(cases))
        return check_window_cases.check(tree)


class CheckWindowCasesTest(unittest.TestCase):
    def test_each_listed_case_once_passes(self):
        self.assertEqual(problems_of(), [])

    def test_faults_are_each_reported(self):
        without_shard_1 = {name: cases for name, cases in RUNS.items() if name != "shard_1"}
        cases = [
            # (what is wrong, runs, text that one of the problems must hold)
            ("a shard not made", without_shard_1, "ran in none of the shards and long-test entries: Rows.Copy"),
            ("a shard not made", without_shard_1, "shard_1 left no report"),
            ("a case in two entries", {**RUNS, "long": ["Long.Guard", "Rows.Copy"]},
             "Rows.Copy ran 2 times, in shard_1, long"),
            ("a case run nowhere", {**RUNS, "shard_1": []}, "ran in none of the shards and long-test entries: Rows.Copy"),
            ("an unlisted case", {**RUNS, "shard_0": ["Rows.Roll", "Save.Writes", "Rows.Gone"]},
             "shard_0 ran cases that the program does not list: Rows.Gone"),
            ("a rerun that ran nothing", {**RUNS, "pattern": []}, "pattern ran no case"),
            ("a rerun left no report", {n: c for n, c in RUNS.items() if n != "pattern"}, "pattern left no report"),
        ]
        for wrong, runs, text in cases:
            with self.subTest(wrong=wrong, text=text):
                problems = problems_of(runs=runs)
                self.assertTrue(any(text in problem for problem in problems), problems)

    def test_a_skipped_locale_and_a_rerun_are_not_counted(self):
        # The locale entry may leave no report; the pattern entry's second run of Save.Writes is
        # no second run in the sharded set.
        self.assertEqual(problems_of(runs={n: c for n, c in RUNS.items() if n != "ja_JP"}), [])

    def test_no_list_fails(self):
        self.assertTrue(problems_of(listed=[]))


if __name__ == "__main__":
    unittest.main()
