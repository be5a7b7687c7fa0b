"""Writes a word list in the game's format: UTF-8 NFC, LF between entries, no BOM, no final LF."""

import unicodedata
from pathlib import Path


def clean(words):
    """NFC, trimmed, without empty entries and without entries equal to an earlier one in upper case."""
    seen, kept = set(), []
    for word in words:
        word = unicodedata.normalize("NFC", word.strip())
        key = word.casefold()
        if word and key not in seen:
            seen.add(key)
            kept.append(word)
    return kept


def write(path, words):
    words = clean(words)
    # The game splits at every line feed, so a final one would add an empty word.
    Path(path).write_bytes("\n".join(words).encode("utf-8"))
    return words


def read_handwritten(path):
    """A hand-written list: one entry per line; lines starting with # are notes for the editor."""
    lines = Path(path).read_text(encoding="utf-8").splitlines()
    return [line for line in lines if line.strip() and not line.startswith("#")]
