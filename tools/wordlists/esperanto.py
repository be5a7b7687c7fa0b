"""Esperanto nouns from the FreeDict Esperanto-English dictionary whose English meaning is concrete."""

import bisect
import gzip
import re
from pathlib import Path

DICTIONARY = Path("/usr/share/dictd/freedict-epo-eng")
LIST_SIZE = 600
# A plain noun: lower-case letters of the Esperanto alphabet ending in -o.
NOUN = re.compile(r"[abcĉdefgĝhĥijĵklmnoprsŝtuŭvz]{2,14}o")
# Endings such as -a, -e, -ino, -ejo and -eto still belong to the same word family.
MAX_ENDING = 4
BASE64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"


def decode(number):
    value = 0
    for char in number:
        value = value * 64 + BASE64.index(char)
    return value


def entries():
    """Headword, English senses and the stem's family size of every plain noun, each headword once."""
    data = gzip.open(DICTIONARY.with_suffix(".dict.dz")).read()
    index_text = DICTIONARY.with_suffix(".index").read_text(encoding="utf-8")
    index = [line.split("\t") for line in index_text.splitlines()]
    headwords = sorted({fields[0] for fields in index})
    seen = set()
    for headword, offset, length in index:
        if headword in seen or not NOUN.fullmatch(headword):
            continue
        seen.add(headword)
        start = decode(offset)
        lines = data[start : start + decode(length)].decode("utf-8").splitlines()
        # The index folds "B-arbo" into "barbo"; only entries spelt as indexed are plain nouns.
        if lines[0].split(" /")[0] != headword:
            continue
        senses = [s.strip() for s in re.split(r"[,;]", " ".join(lines[1:])) if s.strip()]
        yield headword, senses, family(headword[:-1], headwords)


def family(stem, headwords):
    """How many headwords build on the stem with a short ending: a measure of how common a root is."""
    start = bisect.bisect_left(headwords, stem)
    count = 0
    while start + count < len(headwords) and headwords[start + count].startswith(stem):
        count += 1
    return sum(1 for w in headwords[start : start + count] if len(w) - len(stem) <= MAX_ENDING)


def words(nouns, dropped):
    """For the most used concrete English meanings, the commonest Esperanto noun that means just that."""
    best = {}
    for headword, senses, size in entries():
        meaning = senses[0] if senses else ""
        if not nouns.is_concrete(meaning) or meaning in dropped:
            continue
        rank = (-size, len(senses), len(headword))
        if meaning not in best or rank < best[meaning][0]:
            best[meaning] = (rank, headword)
    ranked = sorted(best, key=lambda m: -nouns.score(m))[:LIST_SIZE]
    chosen = sorted(ranked, key=lambda m: best[m][1])
    rows = [f"{best[m][1]}\t{m}\t{nouns.score(m)}" for m in chosen]
    return [best[m][1] for m in chosen], rows
