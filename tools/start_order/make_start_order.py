#!/usr/bin/env python3
"""Writes tools/start_order/start_order.txt, the functions of `sprout` that
its start runs, in the order the profiles first name them. The Release link (with lld)
places them together at the front of the code, so the start faults in a few
dozen pages of code rather than a page here and there across the binary:
each fault costs tens of microseconds on the machines we measured.

    tools/start_order/make_start_order.py [SPROUT] [OUT]

SPROUT defaults to build-rel/src/sprout, OUT to the file beside this script.
Needs valgrind (its callgrind tool). The binary is started twice in a new data
home against the demo school inside it: the first start shows the
introduction, the second the first screen, as every later start does. A
function renamed since the list was made is only left where the compiler put
it; make the list again after larger changes to what the start runs.
"""

import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
NAME = re.compile(r"^(ob|cob|fn|cfn)=\((\d+)\)(?: (.*))?$")


def functions_run(profile, binary):
    """The mangled names of the binary's functions in a callgrind profile, in
    the order the profile first names them running."""
    names = {"ob": {}, "fn": {}}
    current_object = None
    found = []
    with open(profile, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            match = NAME.match(line.rstrip("\n"))
            if not match:
                continue
            kind, number, name = match.groups()
            space = "ob" if kind in ("ob", "cob") else "fn"
            if name:
                names[space][number] = name
            if kind == "ob":
                current_object = names["ob"].get(number)
            elif kind == "fn" and current_object == binary:
                function = names["fn"].get(number)
                # Unnamed code (an address) cannot be placed by name.
                if function and not function.startswith("0x"):
                    found.append(function)
    return found


def main():
    binary = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else "build-rel/src/sprout")
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "start_order.txt")
    ordered = []
    seen = set()
    with tempfile.TemporaryDirectory() as folder:
        home = os.path.join(folder, "home")
        for start in range(2):
            profile = os.path.join(folder, f"start{start}.out")
            subprocess.run(
                ["valgrind", "--tool=callgrind", "--demangle=no", f"--callgrind-out-file={profile}",
                 binary, "--home", home, "--script", "/dev/null"],
                check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for function in functions_run(profile, binary):
                if function not in seen:
                    seen.add(function)
                    ordered.append(function)
    with open(out, "w", encoding="utf-8") as file:
        file.write("\n".join(ordered) + "\n")
    print(f"{len(ordered)} functions written to {out}")


if __name__ == "__main__":
    main()
