// Texture pages that sprites and glyphs are packed into, kept on the CPU side; the renderer
// uploads what changed. Pixels are RGBA with premultiplied alpha.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace ww::desktop {

struct AtlasRegion {
  int page = 0;
  int x = 0, y = 0, width = 0, height = 0;  // pixels, without the padding around them
};

class Atlas {
 public:
  struct Page {
    std::vector<std::uint8_t> rgba;
    // Rows changed since the renderer last uploaded the page; a new page is all changed.
    int dirtyTop = 0;
    int dirtyBottom = 0;
    bool Dirty() const { return dirtyBottom > dirtyTop; }
  };

  explicit Atlas(int pageSize = 2048, int maxPages = 3);

  int pageSize() const { return pageSize_; }
  const std::vector<Page>& pages() const { return pages_; }
  void MarkUploaded(int page);

  // Copies width × height RGBA pixels (rows of stride bytes) in; nullopt when no page has room.
  std::optional<AtlasRegion> Add(int width, int height, const std::uint8_t* rgba, int stride);
  // What was added so far stays for good (the sprites); Reset drops everything added after.
  void KeepAddedSoFar();
  void Reset();
  // Share of the pages' rows in use, 0 … 1 over all pages allowed.
  float Fullness() const;

 private:
  struct Shelf {
    int page, y, height, x;
  };

  std::optional<AtlasRegion> Place(int width, int height);

  int pageSize_;
  int maxPages_;
  std::vector<Page> pages_;
  std::vector<Shelf> shelves_;
  std::vector<int> nextShelfY_;  // per page
  std::size_t keptShelves_ = 0;
  int keptY_ = 0;
};

}  // namespace ww::desktop
