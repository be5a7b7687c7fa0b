// Names to file names: escaping of unsafe bytes, reserved device names, and the length cap.
#include "roster/player_files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "platform/codec/md5.h"
#include "platform/codec/utf8.h"

namespace ww::roster {
namespace {

// Turns a name into a file stem in three passes. Pieces splits it into units, each a whole
// character or one escaped byte; EscapeEnds rewrites the first or last unit where its position
// calls for it; Capped joins the units and shortens the result if needed. Keeping to units until
// the join is what stops a cut from splitting a character or an escape.
constexpr std::string_view kForbidden = "/\\<>:\"|?*%~";
constexpr std::size_t kDigestChars = 8;

std::string Escaped(unsigned char byte) {
  constexpr char kHex[] = "0123456789ABCDEF";
  return {'%', kHex[byte >> 4], kHex[byte & 0x0F]};
}

// Length of the well-formed UTF-8 sequence starting at text[at], or 0.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x06 ? 2
                             : (lead >> 4) == 0x0E ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
  // A sequence broken off by the end of the text counts as malformed, so Pieces escapes its bytes.
  if (length == 0 || at + length > text.size()) return 0;
  return codec::IsValidUtf8(text.substr(at, length)) ? length : 0;
}

bool IsControl(std::string_view character) {
  const std::u32string decoded = codec::Decode(character);
  return !decoded.empty() && codec::Category(decoded.front()) == UTF8PROC_CATEGORY_CC;
}

// The units of the stem: whole characters kept as typed, and escaped bytes.
std::vector<std::string> Pieces(std::string_view name) {
  std::vector<std::string> pieces;
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t length = SequenceLength(name, at);
    // A malformed byte is taken alone, so the loop moves on and a good character right after it is
    // still kept.
    const std::string_view character = name.substr(at, std::max<std::size_t>(length, 1));
    const bool unsafe = length == 0 || IsControl(character) ||
                        (length == 1 && kForbidden.find(character.front()) != std::string_view::npos);
    if (unsafe) {
      // A control character can be two bytes long: U+0085 becomes the two units %C2 and %85.
      for (char byte : character) pieces.push_back(Escaped(static_cast<unsigned char>(byte)));
    } else {
      pieces.emplace_back(character);
    }
    at += character.size();
  }
  return pieces;
}

// Windows refuses these as a file name with any extension, whatever the case.
bool IsReservedDeviceName(std::string_view name) {
  // Only the part before the first dot counts, so "nul.tar.gz" and "CON .txt" are both caught.
  std::string base(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return std::tolower(c); });
  static constexpr std::array<std::string_view, 6> kPlain = {"con", "prn", "aux", "nul", "conin$", "conout$"};
  if (std::find(kPlain.begin(), kPlain.end(), base) != kPlain.end()) return true;
  return base.size() == 4 && (base.starts_with("com") || base.starts_with("lpt")) &&
         std::isdigit(static_cast<unsigned char>(base[3]));
}

void EscapeEnds(std::vector<std::string>& pieces, std::string_view name) {
  if (pieces.empty()) return;
  std::string& first = pieces.front();
  // "con" becomes "%63on". For the name "." both ends are the same unit, and once it is "%2E" the
  // test below leaves it alone.
  if (first == "." || IsReservedDeviceName(name)) first = Escaped(static_cast<unsigned char>(first.front()));
  std::string& last = pieces.back();
  if (last == "." || last == " ") last = Escaped(static_cast<unsigned char>(last.front()));
}

std::string Joined(const std::vector<std::string>& pieces, std::size_t maxBytes) {
  std::string stem;
  for (const std::string& piece : pieces) {
    // Stopping at the first unit that does not fit, rather than skipping it, keeps the result a
    // prefix.
    if (stem.size() + piece.size() > maxBytes) break;
    stem += piece;
  }
  return stem;
}

std::string Capped(const std::vector<std::string>& pieces, std::string_view name) {
  std::string whole = Joined(pieces, std::string::npos);
  if (whole.size() <= kMaxFileStemBytes) return whole;
  // At most 111 bytes are kept, so "~" and 8 digits bring the stem to 120. The digest covers the
  // full name, including what is cut off.
  std::string cut = Joined(pieces, kMaxFileStemBytes - 1 - kDigestChars);
  // The cut may now end in a kept "." or space, which would be dropped on some systems.
  while (!cut.empty() && (cut.back() == '.' || cut.back() == ' ')) cut.pop_back();
  return cut + "~" + codec::Md5Hex(name).substr(0, kDigestChars);
}

}  // namespace

std::string PlayerFileStem(std::string_view name) {
  if (name.empty()) return "%";
  std::vector<std::string> pieces = Pieces(name);
  EscapeEnds(pieces, name);
  return Capped(pieces, name);
}

std::string PhotoFileName(std::string_view name) { return PlayerFileStem(name) + ".jpg"; }

// Lower-casing comes first, so escapes keep their upper-case digits and the digest is taken from
// the lowered name.
std::string SoundFileName(std::string_view name) { return PlayerFileStem(codec::ToLower(name)) + ".wav"; }

}  // namespace ww::roster
