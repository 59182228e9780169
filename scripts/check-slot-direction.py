#!/usr/bin/env python3
"""Refuses a late-bound slot that is filled with code its caller could call directly.

A slot (a member of a struct whose name ends in Hooks, Slots, Applications or CallbackTable, or
a global G_ procedure, as scripts/slot-inventory.py counts them) belongs to the library whose
header declares it: that library calls it. A slot exists for a call that goes up the layers, to
code the caller's library does not link. It is downward when everything the code that fills it
calls lives in libraries that the slot's own library links already (CMake's DEPS, followed
through): then the caller should call that code directly.

How a fill is read:
  - Fills are the assignments `G_Table.member = <code>;`, `alias.member = <code>;` (after
    `Table& alias = G_Table;`) and `G_Slot = <code>;` anywhere under src/.
  - <code> is a function name (qualified or with &) or a lambda. A lambda's callees are the names
    written before "(" in its body; a helper defined in the filling file is read through, three
    levels deep, unless a header declares it: such a function is a callee itself, whatever its
    body calls, placed in the filling file's library, where its body is (a library that fills a
    slot with a function of its own which the caller could call by its name).
  - What the filling file keeps for itself is placed in the filling file's library: a variable of
    its top level that is not a constant, or a static of a function, that the code read names, and
    a helper of the file that the three levels do not reach. The caller cannot reach that state,
    so a body that calls only linked code but keeps the filler's state is not downward.
  - A callee is placed in every library whose headers declare a free function of that name; a
    program-wide value it reads (`inline <type> Name` in a header) is placed the same way. Names
    declared in no header (locals, methods) place nothing, nor do names of the standard library
    (`std::...`), whatever a header calls its own functions. A procedure pointer a header declares
    (`T (*Name)(...)`) declares no function named after its type.
  - The fill is downward when at least one callee is placed, every placed callee is in the
    slot's library or one it links, and the code calls no other slot (a forward to another slot
    goes where that slot goes, which this check does not follow).

What it does not catch: a slot filled only through a name declared nowhere (a file-local
function of a library's .cpp that is not the filling file), a callee hidden behind a function
object or a macro, and a lambda that also calls one upward function for show. A name declared in
several libraries counts as upward when any of them is not linked, so a shared name never
refuses a slot by mistake.

The slots that are downward today and not yet made direct are listed in
tests/layering/known_downward_slots.txt ("<Table>.<member>" or "<G_Slot>" per line). A downward
slot that is not listed fails the check, and so does a listed one that is no longer downward (its
line must go). usage: check-slot-direction.py <src folder> [<list file>]
Exit status 1 when anything is wrong.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from slot_declarations import NOT_SLOTS, SLOT_STRUCT, STRUCT, slot_patterns  # noqa: E402

LIBRARY = re.compile(r'quorvex_library\(\s*(\w+)(.*?)\)', re.S)
KEYWORDS = {"if", "for", "while", "switch", "return", "sizeof", "catch", "static_cast", "dynamic_cast",
            "reinterpret_cast", "const_cast", "decltype", "alignof", "noexcept", "throw", "new", "delete",
            "int", "int64_t", "size_t", "bool", "char16_t", "double", "float", "void"}
DECLARATION = re.compile(r'^(?:inline |static |extern |constexpr |\[\[nodiscard\]\] )*'
                         r'[A-Za-z_][\w:<>,\s\*&]*?[\s\*&](?P<scope>(?:\w+::)*)(?P<name>\w+)\s*\((?!\s*[\*&])', re.M)
# A name of the standard library, whatever it is called: never the program's own function.
IN_STD = re.compile(r'(?:::)?std::')
# A function object a header defines (a feature's record accessor), called like a function.
CALLABLE_OBJECT = re.compile(r'^inline constexpr [\w:]+<[^;{]*>\s+(?P<scope>)(?P<name>\w+)\{\};', re.M)


def strip_comments(text):
    return re.sub(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'',
                  lambda m: '""' if m.group(0).startswith('"') else " " * len(m.group(0)), text, flags=re.S)


def read_sources(src):
    texts = {}
    for root, _, files in os.walk(src):
        for f in sorted(files):
            if f.endswith((".h", ".cpp")):
                p = os.path.join(root, f)
                with open(p, encoding="utf-8", errors="replace") as fh:
                    texts[os.path.relpath(p, src).replace(os.sep, "/")] = fh.read()
    return texts


def read_libraries(src):
    """folder (relative to src) -> library, and library -> the libraries it links, followed through."""
    folders, deps = {}, {}
    for root, _, files in os.walk(src):
        if "CMakeLists.txt" not in files:
            continue
        with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as fh:
            text = re.sub(r'#[^\n]*', "", fh.read())
        for m in LIBRARY.finditer(text):
            name = "quorvex_" + m.group(1)
            rel = os.path.relpath(root, src).replace(os.sep, "/")
            folders["" if rel == "." else rel] = name
            words = m.group(2).split()
            listed = words[words.index("DEPS") + 1:] if "DEPS" in words else []
            deps[name] = {w for w in listed if w.startswith("quorvex_")}
    closure = {}

    def follow(name, seen):
        for d in deps.get(name, ()):
            if d not in seen:
                seen.add(d)
                follow(d, seen)
        return seen

    for name in deps:
        closure[name] = follow(name, set())
    return folders, closure


def library_of(rel, folders):
    parts = rel.split("/")[:-1]
    while parts:
        lib = folders.get("/".join(parts))
        if lib:
            return lib
        parts.pop()
    return folders.get("")


def find_slots(texts):
    """slot name -> the header that declares it; tables: instance -> table name."""
    member, glob = slot_patterns(texts)
    members, instances, globals = {}, {}, {}
    headers = {rel: t for rel, t in texts.items() if rel.endswith(".h")}
    for rel, text in sorted(headers.items()):
        for m in STRUCT.finditer(text):
            if not SLOT_STRUCT.search(m.group(1)):
                continue
            names = {x.group(1) or x.group(2) or x.group(3) for x in member.finditer(m.group(2))}
            members[m.group(1)] = (rel, names)
        for x in glob.finditer(text):
            name = x.group(1) or x.group(2) or x.group(3)
            if not name.endswith("ForTest") and name not in NOT_SLOTS:
                globals[name] = rel
    for rel, text in sorted(headers.items()):
        for table in members:
            for inst in re.finditer(r'^inline (?:\w+::)*' + table + r' (G_\w+)', text, re.M):
                instances[inst.group(1)] = table
    return members, instances, globals


def declared_functions(texts, folders):
    """function name -> the libraries whose headers declare (or define inline) it."""
    where = {}
    for rel, text in texts.items():
        if not rel.endswith(".h"):
            continue
        lib = library_of(rel, folders)
        code = strip_comments(text)
        for m in (*DECLARATION.finditer(code), *CALLABLE_OBJECT.finditer(code)):
            name = m.group("name")
            if name not in KEYWORDS and not name.startswith("G_") and not IN_STD.match(m.group("scope")):
                where.setdefault(name, set()).add(lib)
    return where


def balanced_end(code, start):
    """The index of the ';' that ends the expression starting at `start` (brackets balanced)."""
    depth = 0
    for i in range(start, len(code)):
        c = code[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth < 0:
                return i
        elif c == ";" and depth == 0:
            return i
    return len(code)


def local_bodies(code):
    """Functions defined in a file: name -> body."""
    bodies = {}
    for m in re.finditer(r'^[A-Za-z_][\w:<>,\s\*&]*?[\s\*&](\w+)\s*\([^;{]*?\)\s*(?:const\s*)?\{', code, re.M):
        start = m.end() - 1
        depth = 0
        for i in range(start, len(code)):
            if code[i] == "{":
                depth += 1
            elif code[i] == "}":
                depth -= 1
                if depth == 0:
                    bodies.setdefault(m.group(1), code[start:i + 1])
                    break
    return bodies


# The slot tables' instances and the global slots (a fill that uses one forwards to it), and the
# program-wide values declared in headers (`inline <type> Name`), filled in by main().
SLOT_NAMES = set()
VARIABLES = set()
VARIABLE = re.compile(r'^inline\s+(?!constexpr)(?:const\s+)?(?:std::atomic<[^;]*?>|[\w:<>,\*&]+(?:\s+[\w:<>,\*&]+)*?)'
                      r'\s+[\*&]?(\w+)\s*(?:=[^;]*|\{[^;]*\})?;', re.M)


def declared_variables(texts, folders):
    """value name -> the libraries whose headers declare it."""
    where = {}
    for rel, text in texts.items():
        if rel.endswith(".h"):
            for m in VARIABLE.finditer(strip_comments(text)):
                where.setdefault(m.group(1), set()).add(library_of(rel, folders))
    return where


# The functions the headers declare, filled in by main(): a fill is not read through them.
DECLARED = set()


def local_body(name, qualified, bodies, stop_at_declared):
    """The body to read through for a callee: one of the filling file's own helpers, else None."""
    return None if qualified or (stop_at_declared and name in DECLARED) else bodies.get(name)


# What the filling file keeps for itself: a variable defined at its top level (outside any function
# or type) that is not a constant, and a function's static or thread-local variable.
FILE_STATE = re.compile(r'^(?:static\s+|thread_local\s+)*(?!(?:return|using|namespace|typedef|template|extern|'
                        r'constexpr|const|inline|friend|struct|class|enum|union|public|private|protected)\b)'
                        r'[A-Za-z_][\w:<>,\*&]*(?:\s+[\w:<>,\*&]+)*?\s+[\*&]?(\w+)\s*'
                        r'(?:=[^;]*|\{[^;]*\}|\[[^;]*\])?;', re.M)
STATIC_LOCAL = re.compile(r'\b(?:static|thread_local)\s+(?!(?:constexpr|const|inline)\b)[\w:<>,\*&]+'
                          r'(?:\s+[\w:<>,\*&]+)*?\s+[\*&]?(\w+)\s*[;={\[(]')


class FillingFile:
    """The filling file's own code: its functions (name -> body) and the names of its state."""

    def __init__(self, code):
        self.bodies = local_bodies(code)
        self.state = {m.group(1) for m in FILE_STATE.finditer(code)} - KEYWORDS


def callees(rhs, file, stop_at_declared, depth=0, seen=None):
    """(names called, forwards to a slot, the filling file's own code it uses) of the code a slot is
    filled with; with stop_at_declared a helper of the file that a header declares is a callee, not
    read through. The file's own code is the state it keeps and a helper of its that is not read to
    the end (three levels deep): both are the filling library's, whatever they call."""
    seen = seen if seen is not None else set()
    rhs = rhs.strip()
    plain = re.fullmatch(r'&?\s*((?:\w+::)*)(\w+)', rhs)
    if plain:
        if IN_STD.match(plain.group(1)):
            return set(), False, set()
        body = local_body(plain.group(2), plain.group(1), file.bodies, stop_at_declared)
        if body is not None and depth >= 3 and plain.group(2) not in seen:
            return set(), False, {plain.group(2)}
        if body is None or plain.group(2) in seen:
            return {plain.group(2)}, False, set()
        seen.add(plain.group(2))
        return callees(body, file, stop_at_declared, depth + 1, seen)
    if rhs in ("nullptr", "{}") or not rhs:
        return set(), False, set()
    names, forwards = set(), False
    if "CallSlot(" in rhs or any(m.group(1) in SLOT_NAMES for m in re.finditer(r'\b(G_\w+)\b', rhs)):
        forwards = True
    # The program-wide values it reads (a value of a library is that library's code too).
    names |= {m.group(1) for m in re.finditer(r'(?<![\w.>:])(\w+)\b(?!\s*\()', rhs) if m.group(1) in VARIABLES}
    own = {m.group(1) for m in STATIC_LOCAL.finditer(rhs)}
    own |= {m.group(1) for m in re.finditer(r'(?<![\w.>:])(\w+)\b', rhs) if m.group(1) in file.state}
    for m in re.finditer(r'(?<![\w.>:])((?:\w+::)*)(\w+)\s*\(', rhs):
        name = m.group(2)
        if name in KEYWORDS or IN_STD.match(m.group(1)):
            continue
        body = local_body(name, m.group(1), file.bodies, stop_at_declared)
        if body is not None and depth < 3 and name not in seen:
            seen.add(name)
            inner, f, o = callees(body, file, stop_at_declared, depth + 1, seen)
            names |= inner
            forwards = forwards or f
            own |= o
        elif body is not None and name not in seen:
            own.add(name)
        else:
            names.add(name)
    return names, forwards, own


def find_fills(texts, instances, members, globals):
    """(file, line, slot key, declaring header, the code) for every fill under src/."""
    fills = []
    for rel, text in sorted(texts.items()):
        if not rel.endswith(".cpp"):
            continue
        code = strip_comments(text)
        if "G_" not in code:
            continue
        alias = {}
        for m in re.finditer(r'\b(?:\w+::)*(\w+)&\s+(\w+)\s*=\s*(?:\w+::)*(G_\w+)\s*;', code):
            if m.group(3) in instances:
                alias.setdefault(m.group(2), []).append((m.start(), instances[m.group(3)]))
        pattern = re.compile(r'(?<![\w.>])(?:\w+::)*(G_\w+|\w+)(?:\.(\w+))?\s*=(?!=)\s*')
        for m in pattern.finditer(code):
            base, field = m.group(1), m.group(2)
            if field is None:
                if base not in globals:
                    continue
                key, header = base, globals[base]
            else:
                if base in instances:
                    table = instances[base]
                elif base in alias:
                    before = [t for pos, t in alias[base] if pos < m.start()]
                    if not before:
                        continue
                    table = before[-1]
                else:
                    continue
                header, names = members[table]
                if field not in names:
                    continue
                key = table + "." + field
            end = balanced_end(code, m.end())
            line = code.count("\n", 0, m.start()) + 1
            fills.append((rel, line, key, header, code[m.end():end]))
    return fills


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    src = args[0]
    listed_path = args[1] if len(args) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(src)), "tests", "layering", "known_downward_slots.txt")
    texts = read_sources(src)
    folders, closure = read_libraries(src)
    members, instances, globals = find_slots(texts)
    where = declared_functions(texts, folders)
    DECLARED.update(where)
    SLOT_NAMES.update(instances)
    SLOT_NAMES.update(globals)
    for name, libs in declared_variables(texts, folders).items():
        if name not in SLOT_NAMES:
            VARIABLES.add(name)
            where.setdefault(name, set()).update(libs)
    bodies_of = {}
    verdict = {}  # slot key -> (downward?, a sentence)
    for rel, line, key, header, rhs in find_fills(texts, instances, members, globals):
        owner = library_of(header, folders)
        if rel not in bodies_of:
            bodies_of[rel] = FillingFile(strip_comments(texts[rel]))
        linked = closure.get(owner, set()) | {owner}
        filler = library_of(rel, folders)
        # Read through every helper of the file, then again stopping at the declared ones: the
        # fill is downward when either reading finds only code the caller links.
        for stop_at_declared in (False, True):
            names, forwards, own = callees(rhs, bodies_of[rel], stop_at_declared)
            placed = {filler: set(own)} if own else {}
            for name in names:
                # A declared function defined in the filling file has its body in the filler's library.
                mine = stop_at_declared and name in DECLARED and name in bodies_of[rel].bodies
                for lib in ({filler} if mine else where.get(name, ())):
                    placed.setdefault(lib, set()).add(name)
            downward = bool(placed) and not forwards and all(lib in linked for lib in placed)
            if downward:
                break
        if downward:
            calls = sorted({n for ns in placed.values() for n in ns})
            sentence = (f"src/{rel}:{line}: {key} (declared in {owner}, src/{header}) is filled with "
                        f"{', '.join(calls)} from {', '.join(sorted(placed))}, which {owner} links already: "
                        f"call it directly instead of through the slot.")
            verdict.setdefault(key, (True, sentence))
        else:
            verdict[key] = (False, "")  # one upward fill keeps the slot
    listed = set()
    if os.path.exists(listed_path):
        with open(listed_path, encoding="utf-8") as fh:
            for raw in fh:
                word = raw.split("#", 1)[0].split()
                if word:
                    listed.add(word[0])
    problems = []
    for key, (down, sentence) in sorted(verdict.items()):
        if down and key not in listed:
            problems.append(sentence)
    for key in sorted(listed):
        if key not in verdict:
            problems.append(f"{key} is listed in {os.path.basename(listed_path)} but is filled nowhere any more: "
                            f"remove its line.")
        elif not verdict[key][0]:
            problems.append(f"{key} is listed in {os.path.basename(listed_path)} but is no longer downward: "
                            f"remove its line.")
    for p in problems:
        print(p)
    if "--list" in sys.argv:
        for key, (down, _) in sorted(verdict.items()):
            if down:
                print("DOWNWARD", key)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
