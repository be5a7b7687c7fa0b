"""Esperanto nouns from the FreeDict Esperanto-English dictionary whose English meaning is concrete."""

import gzip
import re
from pathlib import Path

DICTIONARY = Path("/usr/share/dictd/freedict-epo-eng")
LIST_SIZE = 600
# A plain noun: lower-case letters of the Esperanto alphabet ending in -o.
NOUN = re.compile(r"[abcĉdefgĝhĥijĵklmnoprsŝtuŭvz]{2,14}o")
BASE64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"


def decode(number):
    value = 0
    for char in number:
        value = value * 64 + BASE64.index(char)
    return value


def entries():
    """Headword and the first English sense of every entry, each headword once."""
    data = gzip.open(DICTIONARY.with_suffix(".dict.dz")).read()
    seen = set()
    for line in DICTIONARY.with_suffix(".index").read_text(encoding="utf-8").splitlines():
        headword, offset, length = line.split("\t")
        if headword in seen or not NOUN.fullmatch(headword):
            continue
        seen.add(headword)
        start = decode(offset)
        body = data[start : start + decode(length)].decode("utf-8").splitlines()
        senses = " ".join(body[1:]).strip()
        yield headword, re.split(r"[,;(]", senses)[0].strip()


def words(nouns, dropped):
    """The Esperanto nouns of the most used concrete English meanings, one per meaning."""
    by_meaning = {}
    for headword, meaning in entries():
        if nouns.is_concrete(meaning) and meaning not in dropped and meaning not in by_meaning:
            by_meaning[meaning] = headword
    ranked = sorted(by_meaning, key=lambda m: -nouns.score(m))[:LIST_SIZE]
    chosen = sorted(ranked, key=lambda m: by_meaning[m])
    return [by_meaning[m] for m in chosen], [f"{by_meaning[m]}\t{m}\t{nouns.score(m)}" for m in chosen]
