#!/usr/bin/env python3
"""Deterministic benchmark input: ASCII source-like text, or Japanese UTF-8."""
import random
import sys

def ascii_lines(rng):
    words = ["int", "return", "if", "else", "for", "while", "static", "const", "char",
             "buffer", "count", "index", "value", "(x)", "[i]", "{", "}", "/* note */", "\\n"]
    while True:
        depth = rng.randrange(0, 4)
        n = rng.randrange(0, 12)
        yield "\t" * depth + " ".join(rng.choice(words) for _ in range(n))

def japanese_lines(rng):
    chars = ("日本語の文章を印刷するためのテキストです。漢字かなカタカナ、句読点も含みます。"
             "東京大阪名古屋横浜京都神戸福岡札幌仙台広島ｶﾀｶﾅ")
    while True:
        n = rng.randrange(0, 38)
        yield "".join(rng.choice(chars) for _ in range(n)) + (" ascii %d" % rng.randrange(1000) if n % 3 == 0 else "")

def main():
    kind, megabytes, path = sys.argv[1], float(sys.argv[2]), sys.argv[3]
    target = int(megabytes * 1024 * 1024)
    rng = random.Random(4)
    lines = ascii_lines(rng) if kind == "ascii" else japanese_lines(rng)
    size = 0
    with open(path, "wb") as out:
        chunk = []
        while size < target:
            line = (next(lines) + "\n").encode("utf-8")
            chunk.append(line)
            size += len(line)
            if len(chunk) >= 10000:
                out.write(b"".join(chunk))
                chunk = []
        out.write(b"".join(chunk))

if __name__ == "__main__":
    main()
