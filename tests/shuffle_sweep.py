#!/usr/bin/python3
"""Runs every test program of a built tree in one process, each case twice in shuffled order, and lists the failures.

CTest runs each case in a process of its own, so a case that leans on state another case left behind (a module
variable, a current record, a file) passes there and fails in a run of the whole program. This sweep runs each test
program with --gtest_repeat=2 --gtest_shuffle, with the launcher, environment and working directory that CTest gives
its cases, leaving out the cases labelled `long` (the VX_LONG_CASES lists of tests/CMakeLists.txt) as the sanitizer
tree's run does. The programs of the virtual X server (label xvfb) run one at a time, each under the tree's own
server script, as CTest runs them.

    tests/shuffle_sweep.py [TREE] [-j N] [--only REGEX] [--skip REGEX] [--seed N] [--timeout S]

TREE is a configured and built tree (default build/test). A program's whole output goes to
TREE/shuffle_sweep/<program>.log; the summary lists each failed program with its failed cases and the shuffle seeds
of the run, so that `<program> --gtest_repeat=2 --gtest_shuffle --gtest_random_seed=<seed>` gives the same order.
The exit status is 0 when every program passed.
"""

import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import threading
import time


def ctest_programs(tree):
    """The test programs of the tree, from CTest's own list: launcher, environment, directory, long cases, labels."""
    out = subprocess.run(["ctest", "--show-only=json-v1"], cwd=tree, check=True, capture_output=True, text=True)
    programs = {}
    for test in json.loads(out.stdout).get("tests", []):
        command = test.get("command") or []
        filters = [i for i, a in enumerate(command) if a.startswith("--gtest_filter=")]
        if not filters or filters[0] < 1:
            continue  # not one case of a gtest program (a whole-process run, a script)
        at = filters[0]
        binary = command[at - 1]
        case = command[at][len("--gtest_filter="):]
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        labels = props.get("LABELS", [])
        p = programs.setdefault(binary, {"launcher": command[:at - 1], "environment": props.get("ENVIRONMENT", []),
                                         "modification": props.get("ENVIRONMENT_MODIFICATION", []),
                                         "directory": props.get("WORKING_DIRECTORY", tree), "long": [],
                                         "xvfb": False, "cases": 0})
        if "long" in labels:
            p["long"].append(case)
        else:
            p["cases"] += 1
        if "xvfb" in labels:
            p["xvfb"] = True
    return {b: p for b, p in programs.items() if p["cases"] > 0}


def environment(p):
    env = dict(os.environ)
    for item in p["environment"]:
        name, _, value = item.partition("=")
        env[name] = value
    for item in p["modification"]:
        name, _, rest = item.partition("=")
        op, _, value = rest.partition(":")
        if op == "set":
            env[name] = value
        elif op == "unset":
            env.pop(name, None)
        elif op == "string_append":
            env[name] = env.get(name, "") + value
        elif op == "string_prepend":
            env[name] = value + env.get(name, "")
    return env


def run(binary, p, logdir, seed, timeout):
    args = p["launcher"] + [binary, "--gtest_repeat=2", "--gtest_shuffle", "--gtest_color=no"]
    if seed is not None:
        args.append(f"--gtest_random_seed={seed}")
    if p["long"]:
        args.append("--gtest_filter=-" + ":".join(p["long"]))
    log = os.path.join(logdir, os.path.basename(binary) + ".log")
    start = time.monotonic()
    with open(log, "w") as f:
        f.write(" ".join(args) + "\n")
        f.flush()
        try:
            status = subprocess.run(args, cwd=p["directory"], env=environment(p), stdout=f, stderr=subprocess.STDOUT,
                                    timeout=timeout).returncode
        except subprocess.TimeoutExpired:
            status = "timeout"
    seconds = time.monotonic() - start
    with open(log, errors="replace") as f:
        text = f.read()
    failed = sorted(set(re.findall(r"^\[  FAILED  \] ([A-Za-z_][^ ,\n]*)", text, re.M)))
    seeds = re.findall(r"Randomizing tests' orders with a seed of (\d+)", text)
    return binary, status, failed, seeds[:1], seconds, log


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("tree", nargs="?", default="build/test")
    ap.add_argument("-j", "--jobs", type=int, default=4)
    ap.add_argument("--only", help="run only the programs whose name matches")
    ap.add_argument("--skip", help="leave out the programs whose name matches")
    ap.add_argument("--seed", type=int, help="the shuffle seed (default: one drawn for each program)")
    ap.add_argument("--timeout", type=float, default=3600.0, help="seconds a program may take")
    a = ap.parse_args()

    tree = os.path.abspath(a.tree)
    programs = ctest_programs(tree)
    names = sorted(programs)
    if a.only:
        names = [b for b in names if re.search(a.only, os.path.basename(b))]
    if a.skip:
        names = [b for b in names if not re.search(a.skip, os.path.basename(b))]
    names = [b for b in names if os.path.exists(b)]
    logdir = os.path.join(tree, "shuffle_sweep")
    os.makedirs(logdir, exist_ok=True)
    print(f"{len(names)} test programs of {tree}, {a.jobs} at a time", flush=True)

    xvfb = threading.Lock()  # one virtual X server at a time, as CTest's resource lock

    def one(b):
        if programs[b]["xvfb"]:
            with xvfb:
                return run(b, programs[b], logdir, a.seed, a.timeout)
        return run(b, programs[b], logdir, a.seed, a.timeout)

    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        for binary, status, failed, seeds, seconds, log in pool.map(one, names):
            name = os.path.basename(binary)
            if status == 0:
                print(f"  ok    {seconds:8.1f} s  {name}", flush=True)
                continue
            print(f"  FAIL  {seconds:8.1f} s  {name} (status {status}, seed {' '.join(seeds) or '?'}): "
                  f"{' '.join(failed) or 'no failed case named: see ' + log}", flush=True)
            failures.append((name, status, failed, seeds, log))
    print(f"{len(names) - len(failures)} of {len(names)} test programs passed twice in shuffled order")
    for name, status, failed, seeds, log in failures:
        print(f"FAILED {name} seed {' '.join(seeds) or '?'}: {' '.join(failed) or status}  ({log})")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
