#!/usr/bin/env python3
"""Regenerates the 58 word lists of content/GameFiles/Wordlists from Debian's data packages."""

import argparse
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source folder free of __pycache__

import cldr  # noqa: E402 (after the bytecode switch)
import esperanto  # noqa: E402
import listfile  # noqa: E402
import wordnet  # noqa: E402

HERE = Path(__file__).resolve().parent
DEFAULT_OUT = HERE.parent.parent / "content" / "GameFiles" / "Wordlists"

# Every dictionary in table order, with where its words come from:
# ("cldr", locale, kids only), ("wordnet",), ("esperanto",) or ("hand", file in handwritten/).
DICTIONARIES = [
    ("Afrikaans", ("cldr", "af", False)),
    ("Albanian", ("cldr", "sq", False)),
    ("Arabic", ("cldr", "ar", False)),
    ("Armenian", ("cldr", "hy", False)),
    ("Azerbaijani", ("cldr", "az", False)),
    ("Basque", ("cldr", "eu", False)),
    ("Belarusian", ("cldr", "be", False)),
    ("Bulgarian", ("cldr", "bg", False)),
    ("Catalan", ("cldr", "ca", False)),
    ("Chinese", ("cldr", "zh", False)),
    ("ChineseSimplified", ("cldr", "zh", False)),
    ("ChineseTraditional", ("cldr", "zh_Hant", False)),
    ("Czech", ("cldr", "cs", False)),
    ("Danish", ("cldr", "da", False)),
    ("Dutch", ("cldr", "nl", False)),
    ("English - Extended dictionary", ("wordnet",)),
    ("English - Kids friendly basic dictionary", ("cldr", "en", True)),
    ("Esperanto", ("esperanto",)),
    ("Estonian", ("cldr", "et", False)),
    ("Filipino", ("cldr", "fil", False)),
    ("Finnish", ("cldr", "fi", False)),
    ("French", ("cldr", "fr", False)),
    ("German", ("cldr", "de", False)),
    ("Greek", ("cldr", "el", False)),
    ("Hebrew", ("cldr", "he", False)),
    ("Hindi", ("cldr", "hi", False)),
    ("Hungarian - Bővített szótár", ("cldr", "hu", False)),
    ("Hungarian - Gyerekbarát egyszerű szótár", ("cldr", "hu", True)),
    ("Hungarian - Szalonképtelen szótár (saját felelősségre)", ("hand", "hungarian-crude.txt")),
    ("Icelandic", ("cldr", "is", False)),
    ("Indonesian", ("cldr", "id", False)),
    ("Italian", ("cldr", "it", False)),
    ("Japanese", ("cldr", "ja", False)),
    ("Korean", ("cldr", "ko", False)),
    ("Latin", ("hand", "latin.txt")),
    ("Latvian", ("cldr", "lv", False)),
    ("Lithuanian", ("cldr", "lt", False)),
    ("Malay", ("cldr", "ms", False)),
    ("Norwegian", ("cldr", "no", False)),
    ("Persian", ("cldr", "fa", False)),
    ("Polish", ("cldr", "pl", False)),
    ("Portuguese", ("cldr", "pt", False)),
    ("Punjabi", ("cldr", "pa", False)),
    ("Romanian", ("cldr", "ro", False)),
    ("Russian", ("cldr", "ru", False)),
    ("Samoan", ("hand", "samoan.txt")),
    ("SerboCroatian", ("cldr", "sr_Latn", False)),
    ("Slovak", ("cldr", "sk", False)),
    ("Slovenian", ("cldr", "sl", False)),
    ("Spanish", ("cldr", "es", False)),
    ("Swedish", ("cldr", "sv", False)),
    ("Tamil", ("cldr", "ta", False)),
    ("Telugu", ("cldr", "te", False)),
    ("Thai", ("cldr", "th", False)),
    ("Turkish", ("cldr", "tr", False)),
    ("Ukrainian", ("cldr", "uk", False)),
    ("Urdu", ("cldr", "ur", False)),
    ("Vietnamese", ("cldr", "vi", False)),
]

# Vietnamese writes one word per syllable, so its entries keep their spaces.
SPACED_LOCALES = {"vi"}
# Languages whose noun comes before the words that qualify it ("voiture de police"), so that the head
# word of a spoken name is its first word; in the others it is the last ("police car").
HEAD_FIRST_LOCALES = {
    "ar", "ca", "es", "eu", "fa", "fil", "fr", "he", "id", "it", "ms", "pt", "ro", "sq", "th", "ur", "vi",
}


class Generator:
    """Produces the words of every source, with review rows that tell how each word was chosen."""

    def __init__(self):
        self.concepts = cldr.load_concepts(HERE / "concepts.tsv")
        self.pickers = {}
        self.english = None

    def words(self, source):
        kind = source[0]
        if kind == "cldr":
            return self.cldr_words(source[1], source[2])
        if kind == "wordnet":
            return wordnet.extended_list(self.english_nouns(), self.english_drops())
        if kind == "esperanto":
            return esperanto.words(self.english_nouns(), self.english_drops())
        words = listfile.read_handwritten(HERE / "handwritten" / source[1])
        return words, words

    def cldr_words(self, locale, kids_only):
        picker = self.picker(locale)
        picks, taken = [], set()
        for concept in self.concepts:
            if concept.kids or not kids_only:
                picks.append(picker.pick(concept, taken))
                taken.add(picks[-1].word.casefold())
        rows = [f"{p.concept.emoji}\t{p.concept.gloss}\t{p.word}\t{p.how}" for p in picks]
        return [p.word for p in picks if p.word], rows

    def picker(self, locale):
        if locale not in self.pickers:
            overrides = cldr.load_overrides(HERE / "overrides" / f"{locale}.tsv")
            self.pickers[locale] = cldr.Picker(
                locale, overrides, locale in SPACED_LOCALES, locale in HEAD_FIRST_LOCALES
            )
        return self.pickers[locale]

    def english_drops(self):
        # The English meanings left out of the extended list stay out of the Esperanto one too.
        return set(listfile.read_handwritten(HERE / "overrides" / "english-extended-drop.txt"))

    def english_nouns(self):
        if self.english is None:
            self.english = wordnet.ConcreteNouns()
        return self.english


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", type=Path, default=DEFAULT_OUT, help="folder of the word lists")
    parser.add_argument("--review", type=Path, help="also write, per list, how every word was chosen")
    parser.add_argument("--only", help="regenerate just this dictionary")
    args = parser.parse_args()
    if args.review:
        args.review.mkdir(parents=True, exist_ok=True)
    generator = Generator()
    for name, source in DICTIONARIES:
        if args.only and name != args.only:
            continue
        words, rows = generator.words(source)
        written = listfile.write(args.out / f"{name}.txt", words)
        if args.review:
            (args.review / f"{name}.tsv").write_text("\n".join(rows) + "\n", encoding="utf-8")
        print(f"{len(written):5}  {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
