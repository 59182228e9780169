#!/usr/bin/env python3
"""Writes the seed inputs of the syntax fuzz target into data/fuzz/syntax/.

A seed is a pattern (UTF-8), one NUL byte and a subject (UTF-8). The seeds are the recipe's seven
pattern kinds, every pattern of the regex corpus self-check (src/selfcheck/text/regex_corpus.cpp) with
its subject, and every rule pattern of data/grammars/*.json. Run it again after either source
changes; it replaces the folder's contents.

usage: make-syntax-fuzz-seeds.py [repository root]
"""
import glob
import json
import os
import re
import sys

PREFIX = "Procedure.i CalculateValue(Alpha.i, Beta.s) ; "
KINDS = [
    ("identifier", "\\b[A-Za-z_][A-Za-z0-9_]*\\b"),
    ("unbalanced", "([A-Z]+(\\d+)"),
    ("class-subtraction", "[\\w-[\\d]]"),
    ("inline-option", "(?i)Quorvex42"),
    ("nested-quantifiers", "(a+)*b"),
    ("cyrillic", "функция_\\w+"),
    ("random-text", "z\u00c0[\u0416q( ~"),
]
HELPERS = ("FirstMatchCase(", "FirstThenCase(", "NoMatchCase(", "ExistsCase(", "ReplaceCase(",
           "CompileFailsCase(", "RegexCompile(", "QuickSubstitute(", "ParsePatternAndFlags(")


def cpp_literal(text, i):
    """Reads u"..." (and adjacent literals) at text[i:]; returns (value, end) or None."""
    value, found = [], False
    while True:
        m = re.compile(r'\s*u?"').match(text, i)
        if not m:
            break
        i, found = m.end(), True
        while text[i] != '"':
            c = text[i]
            if c != "\\":
                value.append(c)
                i += 1
                continue
            n = text[i + 1]
            simple = {"n": "\n", "t": "\t", "r": "\r", "\\": "\\", '"': '"', "'": "'", "0": "\0", "?": "?"}
            if n in "uU":
                width = 4 if n == "u" else 8
                value.append(chr(int(text[i + 2:i + 2 + width], 16)))
                i += 2 + width
            elif n == "x":
                m2 = re.compile(r"[0-9a-fA-F]+").match(text, i + 2)
                value.append(chr(int(m2.group(0), 16)))
                i = m2.end()
            else:
                value.append(simple[n])
                i += 2
        i += 1
    return ("".join(value), i) if found else None


def corpus_seeds(source):
    seeds = []
    chunks = source.split("RunCase(")[2:]  # [0] precedes the first call, [1] is the definition
    for chunk in chunks:
        best = None
        for helper in HELPERS:
            at = chunk.find(helper)
            if at >= 0 and (best is None or at < best[0]):
                best = (at, helper)
        if best is None:
            continue
        first = cpp_literal(chunk, best[0] + len(best[1]))
        if first is None:
            continue
        pattern, end = first
        rest = re.compile(r"\s*,").match(chunk, end)
        subject = cpp_literal(chunk, rest.end()) if rest else None
        seeds.append((pattern, subject[0] if subject else PREFIX))
    return seeds


def write(folder, name, pattern, subject):
    with open(os.path.join(folder, name + ".bin"), "wb") as f:
        f.write(pattern.encode("utf-8", "surrogatepass") + b"\0" + subject.encode("utf-8", "surrogatepass"))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    folder = os.path.join(root, "data", "fuzz", "syntax")
    os.makedirs(folder, exist_ok=True)
    for old in glob.glob(os.path.join(folder, "*.bin")):
        os.remove(old)
    for k, (name, pattern) in enumerate(KINDS):
        write(folder, "kind-%d-%s" % (k, name), pattern, PREFIX + "x\u00e9\u0436")
    with open(os.path.join(root, "src", "selfcheck", "text", "regex_corpus.cpp"), encoding="utf-8") as f:
        cases = corpus_seeds(f.read())
    for k, (pattern, subject) in enumerate(cases, 1):
        write(folder, "corpus-%03d" % k, pattern, subject)
    count = 0
    for path in sorted(glob.glob(os.path.join(root, "data", "grammars", "*.json"))):
        language = os.path.splitext(os.path.basename(path))[0]
        with open(path, encoding="utf-8") as f:
            rules = json.load(f).get("regex", [])
        for k, rule in enumerate(rules, 1):
            if isinstance(rule, dict) and rule.get("pattern"):
                write(folder, "grammar-%s-%02d" % (language, k), rule["pattern"], PREFIX + "Define x = 1")
                count += 1
    print("%d kinds, %d corpus patterns, %d grammar patterns" % (len(KINDS), len(cases), count))


if __name__ == "__main__":
    main()
