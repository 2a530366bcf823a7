#!/usr/bin/env python3
"""Every Markdown file of the source tree points only at what exists.

Checks each link to a file or a heading (`[text](path#anchor)`, relative to the file, or to a
heading of the same file) and each mention in inline code of a path in one of the tree's own
folders (`tools/explorer/ChartKey.cpp`). Fenced blocks are left out: they show output and
diagrams, not links. Prints each dangling link or path as FILE:LINE: ... and exits with 1.

    doc_links.py SOURCE_DIR
"""
import os
import re
import sys

SKIPPED_FOLDERS = {".git", "build", "dist", "node_modules"}
TREE_FOLDERS = ("errorhandler", "proglibs", "platform", "tools", "tests", "bench", "cmake",
                "examples", "scenarios", ".ci")
LINK = re.compile(r"\[([^\]]*)\]\(([^)\s]+)\)")
CODE = re.compile(r"`([^`\n]+)`")
FENCE = re.compile(r"^```")
# A mention with a placeholder or a pattern names no one file.
PLACEHOLDER = re.compile(r"[*<>{}\[\]]|\.\.\.|[A-Z]{4,}")


def markdown_files(root):
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(d for d in subfolders if d not in SKIPPED_FOLDERS)
        for name in sorted(files):
            if name.endswith(".md"):
                yield os.path.join(folder, name)


def prose_lines(text):
    """The lines outside fenced blocks, with their numbers."""
    fenced = False
    for number, line in enumerate(text.split("\n"), start=1):
        if FENCE.match(line.lstrip()):
            fenced = not fenced
            continue
        if not fenced:
            yield number, line


def anchor_of(heading):
    """The anchor a Markdown renderer gives a heading: lower case, punctuation dropped,
    spaces as hyphens."""
    text = CODE.sub(lambda m: m.group(1), heading.strip().lower())
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path):
    with open(path, encoding="utf-8") as file:
        text = file.read()
    found = set()
    for _, line in prose_lines(text):
        match = re.match(r"^#+\s+(.*)$", line)
        if match:
            found.add(anchor_of(match.group(1)))
    return found


def link_problem(md_path, target):
    if re.match(r"^[a-z]+:", target):
        return None
    path, _, anchor = target.partition("#")
    linked = os.path.normpath(os.path.join(os.path.dirname(md_path), path)) if path else md_path
    if not os.path.exists(linked):
        return f"link to a missing file: {target}"
    if anchor and linked.endswith(".md") and anchor not in anchors(linked):
        return f"link to a missing heading: {target}"
    return None


def mention_problem(root, mention):
    mention = mention.rstrip("/:,.")
    if not mention.startswith(tuple(folder + "/" for folder in TREE_FOLDERS)):
        return None
    if PLACEHOLDER.search(mention) or " " in mention:
        return None
    if not os.path.exists(os.path.join(root, mention)):
        return f"mention of a missing path: {mention}"
    return None


def problems(root, md_path):
    with open(md_path, encoding="utf-8") as file:
        text = file.read()
    lines = dict(prose_lines(text))
    prose = "\n".join(lines.get(n, "") for n in range(1, max(lines, default=0) + 1))
    for match in LINK.finditer(prose):
        problem = link_problem(md_path, match.group(2))
        if problem:
            yield prose.count("\n", 0, match.start()) + 1, problem
    for number, line in lines.items():
        for match in CODE.finditer(line):
            problem = mention_problem(root, match.group(1))
            if problem:
                yield number, problem


def main():
    if len(sys.argv) != 2:
        print("usage: doc_links.py SOURCE_DIR", file=sys.stderr)
        return 2
    root = os.path.abspath(sys.argv[1])
    status = 0
    checked = 0
    for md_path in markdown_files(root):
        checked += 1
        for number, problem in problems(root, md_path):
            print(f"{os.path.relpath(md_path, root)}:{number}: {problem}")
            status = 1
    if status == 0:
        print(f"{checked} Markdown files: every link and path resolves", file=sys.stderr)
    return status


if __name__ == "__main__":
    sys.exit(main())
