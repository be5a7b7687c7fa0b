// Shelf packing: each region goes on the first shelf of its height class with room, or opens a
// new shelf; a new page opens when the last one is full.
#include "platform/desktop/atlas.h"

#include <algorithm>
#include <cstring>

namespace ww::desktop {
namespace {

constexpr int kPadding = 1;  // transparent pixels around each region, so filtering never bleeds

// Shelves are made a little taller than asked so that glyphs of nearby heights share them.
int ShelfHeight(int height) { return height <= 8 ? 8 : (height + 7) / 8 * 8; }

}  // namespace

Atlas::Atlas(int pageSize, int maxPages) : pageSize_(pageSize), maxPages_(maxPages) {}

std::optional<AtlasRegion> Atlas::Place(int width, int height) {
  const int paddedWidth = width + 2 * kPadding;
  const int shelfHeight = ShelfHeight(height + 2 * kPadding);
  if (paddedWidth > pageSize_ || shelfHeight > pageSize_) return std::nullopt;
  for (Shelf& shelf : shelves_) {
    if (shelf.height == shelfHeight && shelf.x + paddedWidth <= pageSize_) {
      AtlasRegion region{shelf.page, shelf.x + kPadding, shelf.y + kPadding, width, height};
      shelf.x += paddedWidth;
      return region;
    }
  }
  for (int page = 0; page < maxPages_; ++page) {
    if (page == static_cast<int>(pages_.size())) {
      pages_.push_back(
          {std::vector<std::uint8_t>(static_cast<std::size_t>(pageSize_) * pageSize_ * 4, 0), 1});
      nextShelfY_.push_back(0);
    }
    if (nextShelfY_[page] + shelfHeight > pageSize_) continue;
    shelves_.push_back({page, nextShelfY_[page], shelfHeight, paddedWidth});
    nextShelfY_[page] += shelfHeight;
    return AtlasRegion{page, kPadding, shelves_.back().y + kPadding, width, height};
  }
  return std::nullopt;
}

std::optional<AtlasRegion> Atlas::Add(int width, int height, const std::uint8_t* rgba, int stride) {
  if (width <= 0 || height <= 0) return std::nullopt;
  const auto region = Place(width, height);
  if (!region) return std::nullopt;
  Page& page = pages_[region->page];
  for (int row = 0; row < height; ++row) {
    std::uint8_t* target =
        page.rgba.data() + (static_cast<std::size_t>(region->y + row) * pageSize_ + region->x) * 4;
    std::memcpy(target, rgba + static_cast<std::size_t>(row) * stride, static_cast<std::size_t>(width) * 4);
  }
  page.dirtyTop = page.Dirty() ? std::min(page.dirtyTop, region->y) : region->y;
  page.dirtyBottom = std::max(page.dirtyBottom, region->y + height);
  return region;
}

void Atlas::KeepAddedSoFar() {
  keptShelves_ = shelves_.size();
  keptY_ = nextShelfY_.empty() ? 0 : nextShelfY_.front();
  // Later regions start on shelves of their own, below the kept ones.
  for (Shelf& shelf : shelves_) shelf.x = pageSize_;
}

void Atlas::Reset() {
  shelves_.resize(std::min(shelves_.size(), keptShelves_));
  if (pages_.size() > 1) pages_.resize(1);
  nextShelfY_.resize(pages_.size());
  if (pages_.empty()) return;
  nextShelfY_[0] = keptY_;
  auto& pixels = pages_[0].rgba;
  std::fill(pixels.begin() + static_cast<std::ptrdiff_t>(keptY_) * pageSize_ * 4, pixels.end(), 0);
  pages_[0].dirtyTop = pages_[0].Dirty() ? std::min(pages_[0].dirtyTop, keptY_) : keptY_;
  pages_[0].dirtyBottom = pageSize_;
}

void Atlas::MarkUploaded(int page) {
  pages_[static_cast<std::size_t>(page)].dirtyTop = 0;
  pages_[static_cast<std::size_t>(page)].dirtyBottom = 0;
}

float Atlas::Fullness() const {
  int used = 0;
  for (int y : nextShelfY_) used += y;
  return static_cast<float>(used) / (static_cast<float>(pageSize_) * maxPages_);
}

}  // namespace ww::desktop
