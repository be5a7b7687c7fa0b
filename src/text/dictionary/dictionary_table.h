// The fixed table of dictionaries and interface languages that the game, the content server and
// the downloads share, and the reading of a word-list file into its entries.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace ww::text {

// A dictionary is stored as its position here; the name is also its file name on the device and
// on the content server, so the order and the spelling never change.
inline constexpr std::array<std::string_view, 58> kDictionaryNames = {
    "Afrikaans",
    "Albanian",
    "Arabic",
    "Armenian",
    "Azerbaijani",
    "Basque",
    "Belarusian",
    "Bulgarian",
    "Catalan",
    "Chinese",
    "ChineseSimplified",
    "ChineseTraditional",
    "Czech",
    "Danish",
    "Dutch",
    "English - Extended dictionary",
    "English - Kids friendly basic dictionary",
    "Esperanto",
    "Estonian",
    "Filipino",
    "Finnish",
    "French",
    "German",
    "Greek",
    "Hebrew",
    "Hindi",
    "Hungarian - Bővített szótár",
    "Hungarian - Gyerekbarát egyszerű szótár",
    "Hungarian - Szalonképtelen szótár (saját felelősségre)",
    "Icelandic",
    "Indonesian",
    "Italian",
    "Japanese",
    "Korean",
    "Latin",
    "Latvian",
    "Lithuanian",
    "Malay",
    "Norwegian",
    "Persian",
    "Polish",
    "Portuguese",
    "Punjabi",
    "Romanian",
    "Russian",
    "Samoan",
    "SerboCroatian",
    "Slovak",
    "Slovenian",
    "Spanish",
    "Swedish",
    "Tamil",
    "Telugu",
    "Thai",
    "Turkish",
    "Ukrainian",
    "Urdu",
    "Vietnamese",
};

// The interface languages, in the order their digests are joined by the content check.
inline constexpr std::array<std::string_view, 2> kLanguageNames = {"english", "hungarian"};

// The name at that position, or the empty name outside the table.
std::string_view DictionaryName(int position);

// Splits at every line feed and nothing else, keeping each entry exactly as read (carriage
// returns, spaces and empty entries included); a UTF-8 byte-order mark at the start is dropped.
std::vector<std::string> SplitWordList(std::string_view text);

}  // namespace ww::text
