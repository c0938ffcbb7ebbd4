#!/usr/bin/env python3
"""The house's figures, read from the C and C++ sources of a tree:

- rooms: the folders that hold the program's sources, and the modules in
  them (a .cpp with its .h counts once);
- circles: groups of headers that include each other, and groups of
  modules that call each other (a module calls another when a function
  body of its uses a function that the other alone defines with external
  linkage), the tests and benchmarks left out;
- arrows up: includes against the layers (shell, capture and tools above
  scene above platform), and SDL, Win32, EGL, Xlib, Wayland or Emscripten
  headers included outside platform/.

    scripts/house_figures.py [TREE] [--list]

TREE defaults to the checkout this script is in; --list names every room,
circle and arrow. The calls are found by reading the sources, not by
compiling them, so that every backend is seen on one machine. A name that
several modules define (the platform's calls, which every backend and the
capture tool's own backends define alike, each program linking one) is
the header's promise, not a call into any one of them, and is left out.
"""
import os
import re
import sys

SOURCE = re.compile(r"\.(c|cc|cpp|h)$")
LAYERS = {"shell": 3, "capture": 3, "tools": 3, "scene": 2, "platform": 1}
# The program's own folders; tests/ and bench/ may include anything.
PROGRAM = ("shell", "scene", "platform", "capture", "tools")
SYSTEM = re.compile(r"^(SDL|X11/|wayland-|EGL/|emscripten|webgl/|windows\.h|mmsystem\.h|GLES|GL/glx|GL/wgl)")
KEYWORDS = {"if", "for", "while", "switch", "return", "sizeof", "catch", "defined", "static_assert",
            "decltype", "alignof", "noexcept", "operator", "new", "delete"}


def strip(text):
    """The text without comments, strings and character literals."""
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"//[^\n]*", " ", text)
    text = re.sub(r'R"\((.*?)\)"', '""', text, flags=re.S)
    text = re.sub(r'"(\\.|[^"\\\n])*"', '""', text)
    return re.sub(r"'(\\.|[^'\\\n])*'", "''", text)


def definitions(code):
    """Functions defined at file scope with external linkage (outside any
    anonymous namespace, not static), and the names called inside any
    function body."""
    found = set()
    called = set()
    body_start = None
    depth = 0          # braces that are not namespaces or extern "C"
    hidden = []        # for each open namespace-like brace: anonymous?
    stack = []         # kind of each open brace: 'ns' or 'code'
    position = 0
    opener = re.compile(r"(namespace\s*(\w*)\s*\{)|(extern\s*\"\"\s*\{)|\{|\}")
    while True:
        match = opener.search(code, position)
        if not match:
            break
        if match.group(1) is not None:
            stack.append("ns")
            hidden.append(match.group(2) == "")
        elif match.group(3) is not None:
            stack.append("ns")
            hidden.append(False)
        elif match.group(0) == "{":
            if depth == 0 and not any(hidden):
                head = code[max(code.rfind(";", 0, match.start()), code.rfind("}", 0, match.start()),
                                code.rfind("{", 0, match.start())) + 1:match.start()]
                head = re.sub(r"\s+", " ", head).strip()
                function = re.search(r"(\w+)\s*\([^()]*(\([^()]*\)[^()]*)*\)\s*(const\s*)?(noexcept\s*)?$",
                                     head)
                if (function and not re.match(r"(static|inline static)\b", head)
                        and not re.search(r"\b(struct|class|enum|union)\b", head.split("(")[0])
                        and function.group(1) not in KEYWORDS and "=" not in head.split("(")[0]):
                    found.add(function.group(1))
            if depth == 0:
                body_start = match.end()
            stack.append("code")
            depth += 1
        else:
            if stack:
                kind = stack.pop()
                if kind == "ns":
                    hidden.pop()
                else:
                    depth -= 1
                    if depth == 0 and body_start is not None:
                        called |= set(re.findall(r"\b([A-Za-z_]\w*)\s*\(", code[body_start:match.start()]))
                        body_start = None
        position = match.end()
    return found, called - KEYWORDS


def read_tree(root):
    modules = {}  # module -> {"files": [...], "defines": set, "calls": set, "includes": set}
    folders = set()
    for top in PROGRAM + ("tests", "bench"):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not SOURCE.search(name):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root)
                folders.add(os.path.dirname(path))
                module = os.path.splitext(path)[0]
                entry = modules.setdefault(module, {"files": [], "defines": set(), "calls": set(),
                                                    "includes": set(), "system": set(), "headers": {}})
                entry["files"].append(path)
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
                    text = source.read()
                for include in re.findall(r'^\s*#\s*include\s*"([^"]+)"', text, flags=re.M):
                    entry["includes"].add(os.path.splitext(include)[0])
                    if name.endswith(".h"):
                        entry["headers"].setdefault(path, set()).add(include)
                for include in re.findall(r"^\s*#\s*include\s*<([^>]+)>", text, flags=re.M):
                    if SYSTEM.match(include):
                        entry["system"].add(include)
                code = strip(text)
                code = re.sub(r"^\s*#[^\n]*", " ", code, flags=re.M)
                defined, called = definitions(code)
                entry["defines"] |= defined
                entry["calls"] |= called
    return modules, folders


def in_program(module):
    return module.split("/")[0] in PROGRAM


def layer(module):
    return LAYERS.get(module.split("/")[0])


def circles(graph):
    """Strongly connected groups of more than one module (Tarjan)."""
    index, low, on_stack, stack, groups = {}, {}, set(), [], []
    counter = [0]
    sys.setrecursionlimit(10000)

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for other in graph.get(node, ()):
            if other not in index:
                visit(other)
                low[node] = min(low[node], low[other])
            elif other in on_stack:
                low[node] = min(low[node], index[other])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return groups


def main():
    arguments = [a for a in sys.argv[1:] if not a.startswith("--")]
    listing = "--list" in sys.argv
    root = arguments[0] if arguments else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    modules, folders = read_tree(root)
    program = {m: e for m, e in modules.items() if in_program(m)}
    program_folders = sorted(f for f in folders if f.split("/")[0] in PROGRAM)

    include_graph = {m: {i for i in e["includes"] if i in program and i != m} for m, e in program.items()}
    header_graph = {}
    for entry in program.values():
        for header, included in entry["headers"].items():
            header_graph[header] = {i for i in included if i.split("/")[0] in PROGRAM}
    definers = {}
    for module, entry in program.items():
        for name in entry["defines"]:
            definers.setdefault(name, set()).add(module)
    call_graph = {}
    for module, entry in program.items():
        targets = set()
        for name in entry["calls"] - entry["defines"]:
            if len(definers.get(name, ())) == 1:
                targets |= definers[name]
        call_graph[module] = targets - {module}

    include_circles = circles(header_graph)
    call_circles = circles(call_graph)
    all_circles = include_circles + call_circles

    arrows_up = []
    for module, entry in sorted(program.items()):
        for include in sorted(include_graph[module]):
            if layer(include) and layer(module) and layer(include) > layer(module):
                arrows_up.append(f"{module} includes {include}")
    calls_up = []
    for module in sorted(program):
        for target in sorted(call_graph[module]):
            if layer(target) and layer(module) and layer(target) > layer(module):
                calls_up.append(f"{module} calls {target}")
    breaches = [f"{m} includes <{s}>" for m, e in sorted(program.items()) for s in sorted(e["system"])
                if not m.startswith("platform/")]

    print(f"rooms: {len(program_folders)} folders, {len(program)} modules in the program "
          f"({len(folders)} folders, {len(modules)} modules with tests and benchmarks)")
    print(f"circles: {len(all_circles)} ({len(include_circles)} by includes, {len(call_circles)} by calls)")
    print(f"arrows up: {len(arrows_up)} includes, {len(calls_up)} calls; "
          f"{len(breaches)} system headers outside platform/")
    if listing:
        for folder in program_folders:
            print(f"  room {folder}")
        for group in all_circles:
            print(f"  circle {' <-> '.join(group)}")
        for line in arrows_up + calls_up + breaches:
            print(f"  up {line}")


if __name__ == "__main__":
    main()
