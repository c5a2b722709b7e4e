#!/usr/bin/env python3
"""Runs the examples of the user documents and compares what they print.

An example is a fenced block whose info string is exactly "sh": its lines are
run by bash, and everything they print (standard output and standard error
together, as a terminal shows it) must equal the fenced block with the info
string "text" that follows it (only blank lines in between), byte for byte,
with a line end after each of its lines. An "sh" block without such a block
must print nothing. Blocks with any other info string ("bash", "c", "json",
a bare fence, ...) are only read, never run. A block whose info string
holds file=PATH (such as "c file=docs/examples/match.c") quotes that file of
the repository: its lines must stand in the file unchanged.

The examples of one document run in order, in one scratch folder of their
own, so an example may use the files an earlier one made. In that folder
`parlune` and `build/parlune` are the program under test, run with a scratch
settings file unless the example names one with -c or --config;
`build/libparlune.so` is the library beside the program and `docs` is the
repository's docs folder, so a document can compile docs/examples/*.c the
way a reader in the repository root would.

Usage: guide_examples.py PROGRAM DOCUMENT...
With GUIDE_UPDATE=1 in the environment, the output blocks of the documents
are rewritten in place with what the examples print now (an output block is
added after an example that prints something and had none); review the
difference before committing it.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^```(\S*)(.*)$")
QUOTED = re.compile(r"\bfile=(\S+)")
TIMEOUT = 120

WRAPPER = """#!/bin/sh
# The program under test, with the scratch settings file unless the
# example names its own.
for arg in "$@"; do
  case $arg in
    -c|--config=*) exec "{program}" "$@" ;;
  esac
done
exec "{program}" -c "{settings}" "$@"
"""


def blocks(lines):
    """Yields (first line index, last line index, info) of every fenced block;
    the indexes are those of the opening and the closing fence."""
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            i += 1
            continue
        j = i + 1
        while j < len(lines) and not lines[j].startswith("```"):
            j += 1
        if j == len(lines):
            raise SystemExit(f"unclosed fence at line {i + 1}")
        yield i, j, m.group(1), m.group(2)
        i = j + 1


def examples(lines):
    """(start, end, output) per example: output is (start, end) of its output
    block or None."""
    found = list(blocks(lines))
    result = []
    for k, (start, end, info, _) in enumerate(found):
        if info != "sh":
            continue
        output = None
        if k + 1 < len(found):
            nstart, nend, ninfo, _ = found[k + 1]
            between = lines[end + 1:nstart]
            if ninfo == "text" and all(not line.strip() for line in between):
                output = (nstart, nend)
        result.append((start, end, output))
    return result


SANITIZE = "-fsanitize=address,undefined"


def sanitized(library):
    """Whether the library was built with the address sanitizer."""
    try:
        with open(library, "rb") as f:
            return b"libasan.so" in f.read()
    except OSError:
        return False


def quotes(path, lines, repo):
    """A block whose info string holds file=PATH (relative to the repository)
    quotes that file: its lines must stand in the file as they are. Returns
    the number of quotes that do not."""
    failures = 0
    for start, end, _, rest in blocks(lines):
        m = QUOTED.search(rest)
        if not m:
            continue
        quoted = "".join(line + "\n" for line in lines[start + 1:end])
        try:
            with open(os.path.join(repo, m.group(1)), encoding="utf-8") as f:
                whole = f.read()
        except OSError as e:
            whole = None
            print(f"FAIL: {path}:{start + 1}: cannot read {m.group(1)}: {e}")
        if whole is not None and quoted in whole:
            continue
        if whole is not None:
            print(f"FAIL: {path}:{start + 1}: the quote differs from {m.group(1)}")
        failures += 1
    return failures


def prepare(work, name, program, repo):
    """The scratch folder of one document."""
    folder = os.path.join(work, name)
    os.makedirs(os.path.join(folder, "build"))
    settings = os.path.join(work, name + ".cnf")
    wrapper = os.path.join(work, name + "-bin", "parlune")
    os.makedirs(os.path.dirname(wrapper))
    with open(wrapper, "w") as f:
        f.write(WRAPPER.format(program=program, settings=settings))
    os.chmod(wrapper, 0o755)
    os.symlink(wrapper, os.path.join(folder, "build", "parlune"))
    library = os.path.join(os.path.dirname(program), "libparlune.so")
    if os.path.exists(library):
        os.symlink(library, os.path.join(folder, "build", "libparlune.so"))
    os.symlink(os.path.join(repo, "docs"), os.path.join(folder, "docs"))
    compiler = shutil.which("cc")
    if compiler and sanitized(library):
        # A client of a sanitized library must link the sanitizer runtime
        # first; the reader's command line stays as the document shows it.
        with open(os.path.join(os.path.dirname(wrapper), "cc"), "w") as f:
            f.write(f'#!/bin/sh\nexec "{compiler}" {SANITIZE} "$@"\n')
        os.chmod(os.path.join(os.path.dirname(wrapper), "cc"), 0o755)
    return folder, os.path.dirname(wrapper)


def run_document(path, program, repo, work, update):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    name = os.path.basename(path).replace(".", "_")
    folder, bindir = prepare(work, name, program, repo)
    env = dict(os.environ)
    env["PATH"] = bindir + os.pathsep + env.get("PATH", "")
    env["HOME"] = os.path.join(work, "home")
    env["LC_ALL"] = "C.UTF-8"
    os.makedirs(env["HOME"], exist_ok=True)

    failures = quotes(path, lines, repo)
    edits = []  # (start, end, new lines): replaces lines[start:end]
    cases = examples(lines)
    for start, end, output in cases:
        script = "\n".join(lines[start + 1:end]) + "\n"
        try:
            done = subprocess.run(["bash", "-c", script], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=TIMEOUT)
            got = done.stdout.decode("utf-8", errors="backslashreplace")
        except subprocess.TimeoutExpired:
            got = f"(no end after {TIMEOUT} s)\n"
        if output:
            want = "".join(line + "\n" for line in lines[output[0] + 1:output[1]])
        else:
            want = ""
        if got == want:
            continue
        if update:
            if got and not got.endswith("\n"):
                print(f"{path}:{start + 1}: output does not end with a line end; end the example with 'echo'")
                failures += 1
                continue
            new = got[:-1].split("\n") if got else []
            if output:
                if got:
                    edits.append((output[0] + 1, output[1], new))
                else:  # prints nothing now: the output block goes
                    edits.append((end + 1, output[1] + 1, []))
            else:
                edits.append((end + 1, end + 1, ["", "```text"] + new + ["```"]))
            continue
        failures += 1
        print(f"FAIL: {path}:{start + 1}: the example prints another output")
        print("--- example"); print(script, end="")
        print("--- expected"); print(want, end="")
        print("--- got"); print(got, end="")
        print("---")

    if update and edits:
        for a, b, new in sorted(edits, reverse=True):
            lines[a:b] = new
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))
        print(f"{path}: {len(edits)} output block(s) rewritten")
    return len(cases), failures


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    program = os.path.abspath(sys.argv[1])
    repo = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    update = os.environ.get("GUIDE_UPDATE") == "1"
    work = tempfile.mkdtemp(prefix="parlune-guide-")
    total = failures = 0
    try:
        for path in sys.argv[2:]:
            count, failed = run_document(path, program, repo, work, update)
            if count == 0:
                print(f"FAIL: {path} holds no example")
                failed += 1
            total += count
            failures += failed
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print(f"{failures} of {total} examples failed")
        return 1
    print(f"{total} examples checked")
    return 0


if __name__ == "__main__":
    sys.exit(main())
