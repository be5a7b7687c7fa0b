// The fonts text is drawn with: a fallback chain found through fontconfig, each face loaded for
// FreeType (rasterising) and HarfBuzz (shaping).
#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/log.h"

struct FT_FaceRec_;
struct hb_font_t;

namespace ww::shaping {

// Vertical metrics of a face, in ems.
struct FaceMetrics {
  float ascender = 0.8f;
  float descender = -0.2f;  // below the baseline, so negative
  float lineGap = 0;
};

class FontSet {
 public:
  // Latin, Greek and Cyrillic first, then one family per further script, CJK last.
  static const std::vector<std::string>& DefaultFamilies();

  explicit FontSet(const core::Log& log);
  ~FontSet();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  // Appends the family to the chain when fontconfig has it; otherwise logs one line and returns
  // false, and the texts it would have drawn fall back to the other faces.
  bool AddFamily(std::string_view family);
  // Appends a font file; logs one line and returns false when it does not load.
  bool AddFile(const std::filesystem::path& file, int index = 0);
  void AddDefaultFamilies();

  int FaceCount() const { return static_cast<int>(faces_.size()); }
  bool HasGlyph(int face, char32_t codepoint) const;
  // The face to draw codepoint with: preferred when it has the glyph, else the first of the chain
  // that has it, else a face fontconfig finds for it (which joins the chain). -1 when no font on
  // the system has it; that is logged once per code point.
  int FaceFor(char32_t codepoint, int preferred = -1);

  hb_font_t* ShapingFont(int face) const;
  FT_FaceRec_* RasterFace(int face) const;
  const FaceMetrics& Metrics(int face) const;
  float UnitsPerEm(int face) const;
  const std::string& Family(int face) const;

  // Whether fontconfig may be asked for fonts beyond the chain (tests switch it off).
  bool systemFallback = true;

 private:
  struct Face;
  struct Library;

  int SystemFallbackFor(char32_t codepoint);
  bool Load(const std::filesystem::path& file, int index, std::string family);

  const core::Log& log_;
  std::unique_ptr<Library> library_;
  std::vector<std::unique_ptr<Face>> faces_;
  std::set<char32_t> missing_;
};

}  // namespace ww::shaping
