"""Picks one everyday word per emoji concept from the CLDR annotations of a locale."""

import re
import unicodedata
import xml.etree.ElementTree as ET
from dataclasses import dataclass
from pathlib import Path

ANNOTATIONS = Path("/usr/share/unicode/cldr/common")
# CLDR writes this where a locale inherits the value of its parent.
INHERIT = "↑↑↑"
MAX_LETTERS = 24
MAX_NAME_WORDS = 3
# A keyword shared by this many emoji is a general word ("face", "glass"), not the name of a thing.
GENERIC_SPREAD = 7


@dataclass
class Concept:
    emoji: str
    group: str
    kids: bool
    gloss: str


@dataclass
class Pick:
    concept: Concept
    word: str  # empty when the concept gives no usable word
    how: str  # where the word came from, for the review files


def strip_variation(emoji):
    # The annotation files key their entries without the emoji presentation selector.
    return emoji.replace("\ufe0f", "")


def load_concepts(path):
    concepts = []
    for line in Path(path).read_text(encoding="utf-8").splitlines():
        if not line or line.startswith("#"):
            continue
        emoji, group, kids, gloss = line.split("\t")
        concepts.append(Concept(strip_variation(emoji), group, kids == "k", gloss))
    return concepts


def load_overrides(path):
    """Per-locale fixes: emoji, tab, the word to use, or "-" to drop the concept."""
    overrides = {}
    if not path.exists():
        return overrides
    for line in path.read_text(encoding="utf-8").splitlines():
        if not line or line.startswith("#"):
            continue
        emoji, word = line.split("\t")[:2]
        overrides[strip_variation(emoji)] = "" if word == "-" else word
    return overrides


def load_annotations(locale):
    """Maps every annotated emoji of a locale to its spoken name and keyword list."""
    names, keywords = {}, {}
    # Derived annotations (job and family sequences) first, so that hand-made ones win.
    for folder in ("annotationsDerived", "annotations"):
        path = ANNOTATIONS / folder / f"{locale}.xml"
        if not path.exists():
            continue
        for node in ET.parse(path).getroot().iter("annotation"):
            text = (node.text or "").strip()
            if not text or text == INHERIT:
                continue
            target = names if node.get("type") == "tts" else keywords
            target[node.get("cp")] = text
    return names, {cp: [k.strip() for k in text.split("|")] for cp, text in keywords.items()}


def plain_name(name):
    """The first of gendered alternatives, without notes: "Lehrer(in)", "Arzt/Ärztin" give one word."""
    name = re.sub(r"\([^)]*\)", "", name)
    return name.split("/")[0].strip()


def is_word(text, spaces_allowed):
    """Letters (with their combining marks), inner hyphens and apostrophes; spaces only if allowed."""
    if not text or len(text) > MAX_LETTERS or text != text.strip():
        return False
    for char in text:
        kind = unicodedata.category(char)
        if kind[0] in "LM" or char in "-'’ʻ":
            continue
        if char == " " and spaces_allowed:
            continue
        return False
    return text[0] not in "-'’" and text[-1] not in "-'’"


class Picker:
    """Chooses the word for a concept: its spoken name when that is one word, else the name's head word."""

    def __init__(self, locale, overrides, spaces_allowed, head_first):
        self.names, self.keywords = load_annotations(locale)
        self.overrides = overrides
        self.spaces_allowed = spaces_allowed
        self.head_first = head_first
        self.spread = {}
        for words in self.keywords.values():
            for word in words:
                key = word.casefold()
                self.spread[key] = self.spread.get(key, 0) + 1

    def pick(self, concept, taken):
        """The word for a concept, avoiding the words earlier concepts of the same list took."""
        if concept.emoji in self.overrides:
            return Pick(concept, self.overrides[concept.emoji], "override")
        name = plain_name(self.names.get(concept.emoji, ""))
        keywords = [k for k in self.keywords.get(concept.emoji, []) if self.single(k)]
        if self.single(name) and name.casefold() not in taken:
            return Pick(concept, name, "name")
        tokens = name.casefold().split()
        in_name = [k for k in keywords if k.casefold() in tokens]
        in_name.sort(key=lambda k: tokens.index(k.casefold()))
        if in_name:
            head = in_name[0] if self.head_first else in_name[-1]
            if self.spread.get(head.casefold(), 0) >= GENERIC_SPREAD and len(in_name) > 1:
                # "face", "head" or "glass" of a name like "glass of milk" is not the thing itself.
                head = self.most_telling(in_name)
            return Pick(concept, self.free(head, in_name, taken), "word of name")
        if is_word(name, True) and (self.spaces_allowed or len(tokens) <= MAX_NAME_WORDS):
            # Without a keyword among its words the name is the word ("raton laveur", "pomme de terre").
            return Pick(concept, name, "name")
        if keywords:
            return Pick(concept, self.free(self.most_telling(keywords), keywords, taken), "keyword")
        return Pick(concept, "", "no single word")

    def single(self, text):
        return is_word(text, False)

    def free(self, best, others, taken):
        # A word an earlier concept took would be dropped as a duplicate; another of the name's words may do.
        if best.casefold() not in taken:
            return best
        untaken = [w for w in others if w.casefold() not in taken]
        return self.most_telling(untaken) if untaken else best

    def most_telling(self, words):
        # A keyword shared by few emoji names the thing itself ("apple"), not a property ("red").
        return min(words, key=lambda w: (self.spread.get(w.casefold(), 0), -len(w)))
