"""Ranks WordNet's concrete English nouns by how much they are used, for the extended English list."""

import re
from collections import Counter
from pathlib import Path

WORDNET = Path("/usr/share/wordnet")
EXTENDED_SIZE = 1000
# A tagged occurrence in the sense-tagged texts weighs more than a mention in an example sentence.
TAGGED_WEIGHT = 3

# Lexicographer files of things one can see and touch.
CONCRETE_FILES = {
    "05": "animal",
    "06": "artifact",
    "08": "body",
    "13": "food",
    "17": "object",
    "20": "plant",
    "27": "substance",
}
PERSON_FILE = "18"
# People count only by trade, so that insults and kinship terms stay out.
PERSON_ROOTS = [("worker", 1), ("professional", 1)]
# Whole branches no list of the game carries: weapons and the military, alcohol, drugs and tobacco,
# religion, sex and excretion, and the laboratory words a party table would not know.
EXCLUDED_ROOTS = [
    ("weapon", 1), ("weaponry", 1), ("ammunition", 1), ("explosive", 1), ("explosive_device", 1),
    ("military_vehicle", 1), ("warship", 1), ("instrument_of_execution", 1), ("military_uniform", 1),
    ("serviceman", 1), ("military_officer", 1), ("military_personnel", 2),
    ("alcohol", 1), ("drug", 1), ("drug_of_abuse", 1), ("controlled_substance", 1),
    ("tobacco", 1), ("tobacco", 2), ("cigarette", 1), ("cigar", 1),
    ("place_of_worship", 1), ("clergyman", 1), ("religious_person", 1), ("vestment", 1), ("altar", 1),
    ("genital_organ", 1), ("sex_organ", 1), ("buttocks", 1), ("contraceptive", 1),
    ("body_waste", 1), ("excretory_organ", 1), ("body_substance", 1), ("secretion", 2),
    ("chemical_element", 1), ("compound", 2), ("organic_compound", 1), ("elementary_particle", 1),
    ("atom", 1), ("molecule", 1), ("protein", 1), ("gamete", 1), ("tissue", 1), ("cell", 2),
    ("inflorescence", 2),
]
# Usage labels of senses that are crude, slang or a brand rather than a plain word.
UNWANTED_USAGE = [
    ("obscenity", 2), ("ethnic_slur", 1), ("disparagement", 1), ("slang", 2), ("brand_name", 1),
    ("trademark", 2),
]
WORD = re.compile(r"[a-z]{3,14}")
OTHER_PARTS = ("verb", "adj", "adv")


class ConcreteNouns:
    """WordNet's nouns whose commonest sense is a concrete thing outside the excluded branches."""

    def __init__(self):
        self.synsets = {}
        for line in data_lines("noun"):
            self.synsets[line[:8]] = parse_synset(line)
        self.senses = read_index("noun")
        self.other_senses = Counter()
        for part in OTHER_PARTS:
            for lemma, offsets in read_index(part).items():
                self.other_senses[lemma] += len(offsets)
        self.tagged, self.other_tagged = count_tagged()
        self.mentions = count_mentions()
        self.ancestry = {}
        self.person_roots = self.resolve(PERSON_ROOTS)
        self.excluded = self.resolve(EXCLUDED_ROOTS)
        self.unwanted = self.resolve(UNWANTED_USAGE)

    def resolve(self, senses):
        return {self.senses[lemma][number - 1] for lemma, number in senses}

    def ancestors(self, offset):
        if offset not in self.ancestry:
            self.ancestry[offset] = {offset}
            for parent in self.synsets[offset]["hypernyms"]:
                self.ancestry[offset] |= self.ancestors(parent)
        return self.ancestry[offset]

    def is_concrete(self, word):
        if not WORD.fullmatch(word) or word not in self.senses or not self.mostly_noun(word):
            return False
        offset = self.senses[word][0]
        synset = self.synsets[offset]
        if word not in synset["words"] or synset["usage"] & self.unwanted:
            return False
        lineage = self.ancestors(offset)
        if lineage & self.excluded:
            return False
        if synset["file"] == PERSON_FILE:
            return bool(lineage & self.person_roots)
        return synset["file"] in CONCRETE_FILES

    def mostly_noun(self, word):
        # "small" and "well" have concrete noun senses, but nobody thinks of them as things.
        nouns, others = self.tagged.get(word, 0), self.other_tagged.get(word, 0)
        if nouns or others:
            return nouns >= others
        return len(self.senses[word]) >= self.other_senses[word]

    def score(self, word):
        mentions = self.mentions[word]
        if plural(word) not in self.senses:  # "genus" is no plural of "genu"
            mentions += self.mentions[plural(word)]
        return TAGGED_WEIGHT * self.tagged.get(word, 0) + mentions

    def ranked(self):
        """Concrete nouns, most used first; ties keep alphabetical order."""
        nouns = sorted(w for w in self.senses if self.is_concrete(w))
        return sorted(nouns, key=lambda w: -self.score(w))

    def describe(self, word):
        synset = self.synsets[self.senses[word][0]]
        kind = CONCRETE_FILES.get(synset["file"], "person")
        return f"{self.score(word)}\t{kind}: {synset['gloss'].strip()}"


def data_lines(part):
    text = (WORDNET / f"data.{part}").read_text(encoding="latin-1")
    return [line for line in text.splitlines() if not line.startswith("  ")]


def read_index(part):
    """Lemma to synset offsets, commonest sense first."""
    senses = {}
    for line in (WORDNET / f"index.{part}").read_text(encoding="latin-1").splitlines():
        if not line.startswith("  "):
            fields = line.split()
            senses[fields[0]] = fields[-int(fields[2]) :]
    return senses


def parse_synset(line):
    head, _, gloss = line.partition(" | ")
    fields = head.split()
    count = int(fields[3], 16)
    words = {fields[4 + 2 * i] for i in range(count)}
    pointers_at = 4 + 2 * count
    hypernyms, usage = [], set()
    for i in range(int(fields[pointers_at])):
        symbol, target = fields[pointers_at + 1 + 4 * i : pointers_at + 3 + 4 * i]
        if symbol in ("@", "@i"):
            hypernyms.append(target)
        elif symbol == ";u":
            usage.add(target)
    return {"file": fields[1], "words": words, "hypernyms": hypernyms, "usage": usage, "gloss": gloss}


def count_tagged():
    """Occurrences in the sense-tagged texts: per noun, and per lemma in its other parts of speech."""
    nouns, others = Counter(), Counter()
    for line in (WORDNET / "cntlist.rev").read_text(encoding="latin-1").splitlines():
        key, _, count = line.split()
        lemma, _, kind = key.partition("%")
        (nouns if kind.startswith("1:") else others)[lemma] += int(count)
    return nouns, others


def count_mentions():
    """How often each word occurs in the quoted example sentences, a measure of everyday use."""
    mentions = Counter()
    for part in ("noun",) + OTHER_PARTS:
        for line in data_lines(part):
            for example in re.findall(r'"([^"]*)"', line.partition(" | ")[2]):
                mentions.update(re.findall(r"[a-z]+", example.lower()))
    return mentions


def plural(word):
    if word.endswith(("s", "x", "z", "ch", "sh")):
        return word + "es"
    if word.endswith("y") and word[-2] not in "aeiou":
        return word[:-1] + "ies"
    return word + "s"


def extended_list(nouns, dropped):
    """The most used concrete nouns less the reviewed drops, alphabetically, with review rows."""
    ranked = [w for w in nouns.ranked() if w not in dropped]
    chosen = sorted(ranked[:EXTENDED_SIZE])
    return chosen, [f"{w}\t{nouns.describe(w)}" for w in chosen]
