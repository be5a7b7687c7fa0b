// Sheets are pale stripes, stained when dirty; a cover is a dark plate with a coloured mark whose
// colour and size tell how far the team's identification went.
#include "ward/ward_pictures.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace ww::ward {
namespace {

using Rgba = std::array<std::uint8_t, 4>;
using Shade = std::function<Rgba(float u, float v)>;  // u, v in 0 … 1, v from the top

std::shared_ptr<const core::Picture> Paint(int size, const Shade& shade) {
  auto picture = std::make_shared<core::Picture>();
  picture->width = size;
  picture->height = size;
  picture->rgba.reserve(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const Rgba pixel = shade((static_cast<float>(x) + 0.5f) / size, (static_cast<float>(y) + 0.5f) / size);
      picture->rgba.insert(picture->rgba.end(), pixel.begin(), pixel.end());
    }
  }
  return picture;
}

Rgba Sheet(float u, float v) {
  (void)v;
  const bool stripe = static_cast<int>(u * 12) % 2 == 0;
  return stripe ? Rgba{214, 228, 240, 255} : Rgba{190, 210, 230, 255};
}

// Stains at fixed places, so every dirty sheet looks the same on every run.
Rgba DirtySheet(float u, float v) {
  constexpr std::array<std::array<float, 3>, 4> kStains{
      {{0.3f, 0.35f, 0.14f}, {0.62f, 0.55f, 0.1f}, {0.45f, 0.75f, 0.12f}, {0.72f, 0.25f, 0.07f}}};
  for (const auto& [x, y, radius] : kStains) {
    if ((u - x) * (u - x) + (v - y) * (v - y) < radius * radius) return {120, 92, 48, 255};
  }
  return Sheet(u, v);
}

Shade Cover(Rgba mark, float radius) {
  return [mark, radius](float u, float v) {
    const float du = u - 0.5f, dv = v - 0.5f;
    return du * du + dv * dv < radius * radius ? mark : Rgba{40, 46, 56, 255};
  };
}

}  // namespace

std::shared_ptr<const core::Picture> WardPicture(std::string_view name) {
  static const std::map<std::string, std::shared_ptr<const core::Picture>, std::less<>> kPictures{
      {"sheet", Paint(64, Sheet)},
      {"dirtySheet", Paint(64, DirtySheet)},
      {"coverUnsuccessful", Paint(64, Cover({200, 50, 50, 255}, 0.3f))},
      {"coverHalfSuccess", Paint(64, Cover({230, 170, 40, 255}, 0.36f))},
      {"coverSuccessful", Paint(64, Cover({60, 190, 90, 255}, 0.42f))},
  };
  const auto found = kPictures.find(name);
  return found == kPictures.end() ? nullptr : found->second;
}

}  // namespace ww::ward
