#!/usr/bin/env python3
"""The runner's JUnit report as CI tools read it.

Runs three small scenarios (one that holds, one that fails, one with a bad line) with --report,
then checks the report against the strict schema with xmllint and reads it with junitparser, as a
CI tool would: counts, simulated times, the moment the run began, the machine, and each failure's
type and message. The schema must also refuse a report that lacks what it requires, or it checks
nothing. A course of lessons, each with its own student after it, gives one report; a student
with no lesson before it, or a second after one lesson, is refused.

usage: junit_report_check.py RUNNER SCHEMA
"""

import datetime
import pathlib
import re
import socket
import subprocess
import sys
import tempfile

from junitparser import Error, Failure, JUnitXml

problems = []


def expect(condition, what):
    if not condition:
        problems.append(what)


def validate(schema, report):
    run = subprocess.run(["xmllint", "--noout", "--schema", str(schema), str(report)],
                         capture_output=True, text=True)
    return run.returncode, run.stderr


def main(runner, schema):
    folder = pathlib.Path(tempfile.mkdtemp(prefix="kv20_junit_"))
    scenarios = {
        "held.scenario": "0 on\n3 expect-text mph\n3 wait-lamp dark within 5\n",
        "failed.scenario": "0 on\n3 expect-lamp lit\n3 wait-selected NEVER within 2\n"
                           "3 screenshot no/such/folder/x.png\n",
        "bad.scenario": "0 on\n1 wait-text EXIT within\n",
    }
    paths = []
    for name, text in scenarios.items():
        (folder / name).write_text(text)
        paths.append(str(folder / name))
    report = folder / "report.xml"
    began = datetime.datetime.now().replace(microsecond=0)
    run = subprocess.run([runner, *paths, "--report", str(report)], capture_output=True, text=True)
    ended = datetime.datetime.now()
    expect(run.returncode == 2, f"the runner exited {run.returncode}, not 2 for the bad file")

    code, errors = validate(schema, report)
    expect(code == 0, f"the strict schema refuses the report:\n{errors}")

    # What lenient writers leave out, the schema must refuse.
    text = report.read_text()
    for missing, pattern in [("a case's time", r'(<testcase [^>]*?) time="[^"]*"'),
                             ("a failure's type", r'(<failure [^>]*?) type="[^"]*"'),
                             ("a suite's hostname", r'(<testsuite [^>]*?) hostname="[^"]*"'),
                             ("a suite's timestamp", r'(<testsuite [^>]*?) timestamp="[^"]*"')]:
        lacking = folder / "lacking.xml"
        lacking.write_text(re.sub(pattern, r"\1", text, count=1))
        expect(validate(schema, lacking)[0] != 0, f"the schema takes a report without {missing}")

    suites = {pathlib.Path(s.name).name: s for s in JUnitXml.fromfile(str(report))}
    expect(sorted(suites) == sorted(scenarios), f"suites {sorted(suites)}")
    expected = {
        # name: tests, failures, errors, simulated seconds, (verb, seconds, failure type) per case
        "held.scenario": (2, 0, 0, 3.0, [("expect-text", 0.0, None), ("wait-lamp", 0.0, None)]),
        "failed.scenario": (3, 3, 0, 5.0, [("expect-lamp", 0.0, "expect-lamp"),
                                           ("wait-selected", 2.0, "wait-selected"),
                                           ("screenshot", 0.0, "screenshot")]),
        "bad.scenario": (1, 0, 1, 0.0, [(None, 0.0, "bad file")]),
    }
    for name, (tests, failures, errs, seconds, cases) in expected.items():
        suite = suites.get(name)
        if suite is None:
            continue
        expect((suite.tests, suite.failures, suite.errors, suite.skipped) ==
               (tests, failures, errs, 0),
               f"{name}: counts {suite.tests} {suite.failures} {suite.errors} {suite.skipped}")
        expect(suite.time == seconds, f"{name}: time {suite.time}, not {seconds}")
        when = datetime.datetime.fromisoformat(suite.timestamp)
        expect(began <= when <= ended, f"{name}: timestamp {suite.timestamp} outside the run")
        expect(suite.hostname == socket.gethostname(), f"{name}: hostname {suite.hostname}")
        got = list(suite)
        expect(len(got) == len(cases), f"{name}: {len(got)} cases")
        for case, (verb, case_seconds, problem) in zip(got, cases):
            if verb is not None:
                expect(case.name.endswith(" " + verb), f"{name}: case {case.name}")
            expect(case.time == case_seconds, f"{case.name}: time {case.time}")
            results = case.result
            if problem is None:
                expect(results == [], f"{case.name}: {results}")
                continue
            expect(len(results) == 1, f"{case.name}: {len(results)} results")
            if not results:
                continue
            kind = Error if problem == "bad file" else Failure
            expect(isinstance(results[0], kind), f"{case.name}: {results[0]}")
            expect(results[0].type == problem, f"{case.name}: type {results[0].type}")
            expect(bool(results[0].message), f"{case.name}: no message")
    bad = suites.get("bad.scenario")
    if bad is not None and list(bad) and list(bad)[0].result:
        message = list(bad)[0].result[0].message
        expect("bad.scenario:2: within needs a time above 0 after it" in message, message)

    forbidden_characters(runner, schema, folder)
    course(runner, schema, folder)

    for p in problems:
        print("junit_report_check: " + p, file=sys.stderr)
    if not problems:
        for child in folder.iterdir():
            child.unlink()
        folder.rmdir()
    return 1 if problems else 0


def forbidden_characters(runner, schema, folder):
    """Characters XML 1.0 cannot carry, in file names and in what the checks quote, come out as
    visible \\xNN text: the report stays XML, so a CI tool keeps the whole of it."""
    cases = [
        # what, bytes in the file name, the line that fails
        ("U+FFFE", "\ufffe", "0 on\n3 expect-line A\ufffeB\n"),
        ("U+FFFF", "\uffff", "0 on\n3 expect-line A\uffffB\n"),
        ("a control byte", "\x01", "0 on\n3 screenshot no/such/\x01.png\n"),
        ("U+FFFF in a picture's name", "x", "0 on\n3 screenshot no/such/\uffff.png\n"),
    ]
    escaped = {"\ufffe": "\\xef\\xbf\\xbe", "\uffff": "\\xef\\xbf\\xbf", "\x01": "\\x01"}
    for n, (what, in_name, text) in enumerate(cases):
        scenario = folder / f"odd{n}{in_name}.scenario"
        scenario.write_bytes(text.encode("utf-8"))
        report = folder / f"odd{n}.xml"
        subprocess.run([runner, str(scenario), "--report", str(report)], capture_output=True)
        code, errors = validate(schema, report)
        expect(code == 0, f"{what}: the strict schema refuses the report:\n{errors}")
        xml = report.read_bytes().decode("utf-8")
        for character, shown in escaped.items():
            if character in text or character in in_name:
                expect(character not in xml, f"{what}: {character!r} written as it is")
                expect(shown in xml, f"{what}: no {shown} in the report")
        try:
            suites = list(JUnitXml.fromfile(str(report)))
            expect(len(suites) == 1 and suites[0].failures == 1,
                   f"{what}: {[(s.name, s.failures) for s in suites]}")
        except Exception as e:  # a report a CI tool cannot read at all
            expect(False, f"{what}: junitparser cannot read the report: {e}")
        scenario.unlink()


def course(runner, schema, folder):
    """Each --student goes with the lesson just before it; all of them in one report."""
    lesson = folder / "menu.scenario"
    lesson.write_text("0 on\n3 say Push the knob.\n3 wait-text EXIT within 20\n")
    quick = folder / "quick.student"
    quick.write_text("after 2 +1 key push\n")
    slow = folder / "slow.student"
    slow.write_text("after 2 +15 key push\n")
    # Stuck for three seconds, tries the step again and pushes a second after: one attempt more.
    again = folder / "again.student"
    again.write_text("after 2 +3 try-again\nafter 2 +4 key push\n")
    nobody = folder / "nobody.scenario"
    nobody.write_text("0 on\n3 expect-text mph\n")
    report = folder / "course.xml"
    run = subprocess.run([runner, str(lesson), "--student", str(quick), str(nobody), str(lesson),
                          "--student", str(slow), str(lesson), "--student", str(again),
                          "--report", str(report)],
                         capture_output=True, text=True)
    expect(run.returncode == 0, f"course: exit {run.returncode}: {run.stdout}{run.stderr}")
    code, errors = validate(schema, report)
    expect(code == 0, f"course: the strict schema refuses the report:\n{errors}")
    suites = list(JUnitXml.fromfile(str(report)))
    # lesson, its student (none: ""), tests, failures, the wait's seconds
    expected = [("menu.scenario", "quick.student", 1, 0, 1.0),
                ("nobody.scenario", "", 1, 0, 0.0),
                ("menu.scenario", "slow.student", 1, 0, 15.0),
                ("menu.scenario", "again.student", 1, 0, 1.0)]
    got = []
    for suite in suites:
        student = [p.value for p in suite.properties() if p.name == "student"]
        cases = list(suite)
        got.append((pathlib.Path(suite.name).name,
                    pathlib.Path(student[0]).name if student else "",
                    suite.tests, suite.failures, cases[0].time if cases else None))
    expect(got == expected, f"course: suites {got}")
    # The step tried again: the suite says how often, the check how it went.
    tries = [[p.value for p in s.properties() if p.name == "tries"] for s in suites]
    expect(tries == [[], [], [], ["1"]], f"course: tries {tries}")
    if len(suites) == 4 and list(suites[3]):
        said = list(suites[3])[0].system_out or ""
        expect("tried 2 times: passed after trying again" in said, f"course: system-out {said!r}")
    expect("menu.scenario:3: tried 2 times, passed after trying again" in run.stdout,
           f"course: the runner said {run.stdout!r}")

    for name in ("quick.student", "slow.student", "again.student", "course.xml", "nobody.scenario",
                 "menu.scenario"):
        (folder / name).unlink(missing_ok=True)

    # The mistakes: the runner names them, exits 2 and plays nothing.
    for arguments, says in [
        (["--student", "s.student", "a.scenario"],
         'kv20_scenario: --student "s.student" has no FILE before it: write it after its lesson'),
        (["a.scenario", "--student", "s.student", "--student", "t.student"],
         'kv20_scenario: "a.scenario" has two students, "s.student" and "t.student": each '
         "--student goes with the FILE just before it"),
        (["a.scenario", "--student", ""], "kv20_scenario: --student needs a file name"),
    ]:
        run = subprocess.run([runner, *arguments], capture_output=True, text=True)
        expect(run.returncode == 2, f"{arguments}: exit {run.returncode}")
        expect(run.stderr.startswith(says + "\n"), f"{arguments}: said {run.stderr!r}")
        expect(run.stdout == "", f"{arguments}: played {run.stdout!r}")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1], pathlib.Path(sys.argv[2])))
