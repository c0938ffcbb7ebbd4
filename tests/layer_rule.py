#!/usr/bin/env python3
"""The layer rule, checked on the sources of a tree:

- includes run down only: shell/ (and the programs beside it, capture/ and
  tools/) may include scene/ and platform/, scene/ may include platform/,
  platform/ includes nothing above it, and no program includes another
  (but for the show's option reader, which the capture shares);
- no header includes itself back through others (no include cycle);
- only platform/ includes SDL, Win32, EGL, Xlib, Wayland or Emscripten
  headers.

    tests/layer_rule.py [TREE]

Prints each breach as a sentence naming the file, the include and the rule
it breaks, and exits 1 when there is one; exits 0 and prints one line when
the tree keeps the rule. It reads the sources as scripts/house_figures.py
does (every backend seen on one machine).
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "scripts"))
import house_figures  # noqa: E402

MAY_INCLUDE = {
    "shell": ("shell", "scene", "platform"),
    "capture": ("capture", "scene", "platform"),
    "tools": ("tools", "scene", "platform"),
    "scene": ("scene", "platform"),
    "platform": ("platform",),
}
# Single headers a program may take from a sibling: the capture reads its
# command line with the show's option reader.
MAY_ALSO_INCLUDE = {
    "capture": ("shell/option_table.h",),
}


def breaches(root):
    modules, _ = house_figures.read_tree(root)
    program = {m: e for m, e in modules.items() if house_figures.in_program(m)}
    found = []
    for module, entry in sorted(program.items()):
        top = module.split("/")[0]
        for path in sorted(entry["files"]):
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
                text = source.read()
            for include in re.findall(r'^\s*#\s*include\s*"([^"]+)"', text, flags=re.M):
                other = include.split("/")[0]
                if (other in MAY_INCLUDE and other not in MAY_INCLUDE[top]
                        and include not in MAY_ALSO_INCLUDE.get(top, ())):
                    found.append(f"{path} includes \"{include}\": {top}/ may include only "
                                 f"{', '.join(f + '/' for f in MAY_INCLUDE[top])}; move the code down a layer "
                                 f"or hand the value down through a call")
        if top != "platform":
            for header in sorted(entry["system"]):
                found.append(f"{module} includes <{header}>: only platform/ includes the window system's, the "
                             f"sound's or the browser's headers; call it through a header of platform/")
    header_graph = {}
    for entry in program.values():
        for header, included in entry["headers"].items():
            header_graph[header] = {i for i in included if i.split("/")[0] in house_figures.PROGRAM}
    for group in house_figures.circles(header_graph):
        found.append(f"these headers include each other in a circle: {' -> '.join(group)}; "
                     f"declare what one needs of the other in a header of its own")
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..")
    found = breaches(root)
    for line in found:
        print(f"layer rule broken: {line}")
    if found:
        print(f"{len(found)} breach(es) of the layer rule; docs/architecture.md#the-layers explains it")
        return 1
    print("the layer rule holds: includes run down (shell -> scene -> platform), no header circle, "
          "system headers in platform/ only")
    return 0


if __name__ == "__main__":
    sys.exit(main())
