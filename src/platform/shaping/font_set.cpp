// Font discovery through fontconfig and face loading through FreeType and HarfBuzz.
#include "platform/shaping/font_set.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <strings.h>
#include <cstdio>
#include <optional>

namespace ww::shaping {

// Builds a growing chain of faces and picks the one that can draw a code point. A family name or a
// code point becomes a file and index through a fontconfig query; Load opens these in FreeType and
// HarfBuzz and appends the face, while AddFile skips the query. FaceFor searches the chain before
// it asks fontconfig, and remembers failures in missing_. Faces are only appended until
// destruction, so an index handed out stays valid for the set's life.
struct FontSet::Library {
  FT_Library freetype = nullptr;
  FcConfig* fontconfig = nullptr;
  ~Library() {
    if (freetype) FT_Done_FreeType(freetype);
    if (fontconfig) FcConfigDestroy(fontconfig);
  }
};

// Holds one font opened by both libraries with the same file and index, so a glyph number from
// shaping names the same glyph when rasterising.
struct FontSet::Face {
  FT_Face raster = nullptr;
  hb_font_t* shaping = nullptr;
  FaceMetrics metrics;
  float unitsPerEm = 1000;
  std::string family;
  std::filesystem::path file;
  int index = 0;
  ~Face() {
    if (shaping) hb_font_destroy(shaping);
    if (raster) FT_Done_Face(raster);
  }
};

namespace {

struct FontFile {
  std::filesystem::path file;
  int index = 0;
  std::string family;
};

using PatternPtr = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;

// Changes the pattern: the configuration's rules and the defaults must be filled in before
// FcFontMatch runs. The result is owned by the returned pointer and may be null.
PatternPtr Match(FcConfig* config, FcPattern* pattern) {
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  return PatternPtr(FcFontMatch(config, pattern, &result), FcPatternDestroy);
}

std::optional<FontFile> FileOf(FcPattern* match) {
  FcChar8* file = nullptr;
  int index = 0;
  FcChar8* family = nullptr;
  if (!match || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  FcPatternGetString(match, FC_FAMILY, 0, &family);
  // Both strings belong to the match, so they are copied before the caller destroys it; an absent
  // index stays 0.
  return FontFile{reinterpret_cast<const char*>(file), index,
                  family ? reinterpret_cast<const char*>(family) : ""};
}

// fontconfig answers every query with its best substitute, so check that it is the family asked for.
bool HasFamily(FcPattern* match, const std::string& family) {
  FcChar8* name = nullptr;
  // A font may list several names, such as localised ones, so each is tried, ignoring case.
  for (int n = 0; FcPatternGetString(match, FC_FAMILY, n, &name) == FcResultMatch; ++n) {
    if (strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0) return true;
  }
  return false;
}

std::optional<FontFile> FindFamily(FcConfig* config, const std::string& family) {
  PatternPtr pattern(FcPatternCreate(), FcPatternDestroy);
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
  PatternPtr match = Match(config, pattern.get());
  if (!match || !HasFamily(match.get(), family)) return std::nullopt;
  return FileOf(match.get());
}

std::optional<FontFile> FindCovering(FcConfig* config, char32_t codepoint) {
  PatternPtr pattern(FcPatternCreate(), FcPatternDestroy);
  FcCharSet* wanted = FcCharSetCreate();
  FcCharSetAddChar(wanted, codepoint);
  FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted);
  FcCharSetDestroy(wanted);
  PatternPtr match = Match(config, pattern.get());
  FcCharSet* covered = nullptr;
  // The best match can still lack the character, so its own coverage decides.
  if (!match || FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &covered) != FcResultMatch ||
      !FcCharSetHasChar(covered, codepoint)) {
    return std::nullopt;
  }
  return FileOf(match.get());
}

std::string CodepointName(char32_t codepoint) {
  char buffer[16];
  // Pads to four digits: 0x41 gives "U+0041", 0x1F600 gives "U+1F600"; eight digits would still
  // fit the buffer.
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(codepoint));
  return buffer;
}

}  // namespace

const std::vector<std::string>& FontSet::DefaultFamilies() {
  static const std::vector<std::string> families{
      "Noto Sans",          "DejaVu Sans",     "Noto Sans Arabic", "Noto Sans Hebrew", "Noto Sans Devanagari",
      "Noto Sans Gurmukhi", "Noto Sans Tamil", "Noto Sans Telugu", "Noto Sans Thai",   "Noto Sans Armenian",
      "Noto Sans CJK SC"};
  return families;
}

FontSet::FontSet(const core::Log& log) : log_(log), library_(std::make_unique<Library>()) {
  if (FT_Init_FreeType(&library_->freetype) != 0) {
    library_->freetype = nullptr;
    log_.Line("text: FreeType did not start; texts are drawn as boxes");
  }
  library_->fontconfig = FcInitLoadConfigAndFonts();
  if (!library_->fontconfig) log_.Line("text: fontconfig did not start; only font files given by path load");
}

FontSet::~FontSet() {
  // Faces go first: FT_Done_FreeType also frees the faces still open, and ~Face would then release
  // them a second time.
  faces_.clear();
  library_.reset();
}

void FontSet::AddDefaultFamilies() {
  for (const auto& family : DefaultFamilies()) AddFamily(family);
}

bool FontSet::AddFamily(std::string_view family) {
  const std::string name(family);
  const auto found = library_->fontconfig ? FindFamily(library_->fontconfig, name) : std::nullopt;
  if (!found) {
    log_.Line("text: no font of the family '" + name + "'; its script falls back to other fonts");
    return false;
  }
  return Load(found->file, found->index, found->family);
}

bool FontSet::AddFile(const std::filesystem::path& file, int index) {
  return Load(file, index, file.stem().string());
}

bool FontSet::Load(const std::filesystem::path& file, int index, std::string family) {
  if (!library_->freetype) return false;
  auto face = std::make_unique<Face>();
  if (FT_New_Face(library_->freetype, file.c_str(), index, &face->raster) != 0) {
    face->raster = nullptr;
    log_.Line("text: cannot load the font " + file.string() + "; its texts fall back to other fonts");
    return false;
  }
  hb_blob_t* blob = hb_blob_create_from_file(file.c_str());
  hb_face_t* shapingFace = hb_face_create(blob, static_cast<unsigned>(index));
  face->unitsPerEm = static_cast<float>(hb_face_get_upem(shapingFace));
  face->shaping = hb_font_create(shapingFace);
  // The font keeps the face and the face keeps the blob, so these local references can go now;
  // ~Face frees the rest through the font.
  hb_face_destroy(shapingFace);
  hb_blob_destroy(blob);
  // A face without scalable outlines can report 0 units, which would divide by zero.
  const float units = face->raster->units_per_EM > 0 ? face->raster->units_per_EM : face->unitsPerEm;
  // The height runs from baseline to baseline, so the gap is what the letters leave: 1000 units,
  // ascender 800, descender -200 and height 1200 give 0.8, -0.2 and (1200 - 800 - 200) / 1000 =
  // 0.2.
  face->metrics = {face->raster->ascender / units, face->raster->descender / units,
                   (face->raster->height - face->raster->ascender + face->raster->descender) / units};
  face->family = std::move(family);
  face->file = file;
  face->index = index;
  faces_.push_back(std::move(face));
  return true;
}

// Glyph 0 means the face lacks the character. The range check lets FaceFor pass its default of -1.
bool FontSet::HasGlyph(int face, char32_t codepoint) const {
  return face >= 0 && face < FaceCount() && FT_Get_Char_Index(faces_[face]->raster, codepoint) != 0;
}

int FontSet::FaceFor(char32_t codepoint, int preferred) {
  if (HasGlyph(preferred, codepoint)) return preferred;
  for (int face = 0; face < FaceCount(); ++face) {
    if (HasGlyph(face, codepoint)) return face;
  }
  // Checked after the chain, so a font added later still serves a code point once found missing;
  // the set spares a repeated system query and log line.
  if (missing_.contains(codepoint)) return -1;
  const int found = systemFallback ? SystemFallbackFor(codepoint) : -1;
  if (found < 0) {
    missing_.insert(codepoint);
    log_.Line("text: no font has " + CodepointName(codepoint) + "; it is drawn as a box");
  }
  return found;
}

int FontSet::SystemFallbackFor(char32_t codepoint) {
  if (!library_->fontconfig) return -1;
  const auto found = FindCovering(library_->fontconfig, codepoint);
  if (!found) return -1;
  for (const auto& face : faces_) {
    // FaceFor has just searched the chain, so a file already in it lacks the glyph, and loading it
    // again would only add a duplicate.
    if (face->file == found->file && face->index == found->index) return -1;
  }
  if (!Load(found->file, found->index, found->family)) return -1;
  const int face = FaceCount() - 1;
  return HasGlyph(face, codepoint) ? face : -1;
}

// at() throws for an index outside the chain, and FaceFor's -1 becomes a huge size_t here, so
// callers must test for it first.
hb_font_t* FontSet::ShapingFont(int face) const { return faces_.at(static_cast<std::size_t>(face))->shaping; }
FT_FaceRec_* FontSet::RasterFace(int face) const { return faces_.at(static_cast<std::size_t>(face))->raster; }
const FaceMetrics& FontSet::Metrics(int face) const {
  return faces_.at(static_cast<std::size_t>(face))->metrics;
}
float FontSet::UnitsPerEm(int face) const { return faces_.at(static_cast<std::size_t>(face))->unitsPerEm; }
const std::string& FontSet::Family(int face) const {
  return faces_.at(static_cast<std::size_t>(face))->family;
}

}  // namespace ww::shaping
