// Drawing a sprite or picture into a widget's rect: stretched, nine-sliced, or filled
// horizontally or radially, through the widget's transform.
#pragma once

#include <cstdint>

#include "platform/desktop/draw_list.h"
#include "platform/desktop/sprite_sheet.h"

namespace ww::desktop {

// In a widget's local space (origin at its pivot, y down).
struct LocalRect {
  float x = 0, y = 0, width = 0, height = 0;
  float Right() const { return x + width; }
  float Bottom() const { return y + height; }
};

struct UvRect {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

UvRect SpriteUv(const Sprite& sprite, int pageSize);
// A smaller rect of the same aspect as width × height, centred in rect.
LocalRect FitAspect(LocalRect rect, float width, float height);

// The part of a width × height picture that covers rect at the picture's own aspect, centred.
UvRect CoverUv(LocalRect rect, float width, float height);

// The shape of a frame a picture is cut to.
enum class Mask { Circle, RoundedSquare };
// An ellipse inside rect, or rect with corners rounded by radius, filled with the picture.
void DrawMasked(DrawList& list, const ui::Affine& transform, LocalRect rect, UvRect uv, Mask mask,
                float radius, std::uint32_t rgba);

void DrawRect(DrawList& list, const ui::Affine& transform, LocalRect rect, UvRect uv, std::uint32_t rgba);
// Borders keep their size; they shrink together where the rect is smaller than both of them.
void DrawSliced(DrawList& list, const ui::Affine& transform, LocalRect rect, const Sprite& sprite,
                int pageSize, std::uint32_t rgba);
// The left share amount of the rect (and of the picture).
void DrawHorizontalFill(DrawList& list, const ui::Affine& transform, LocalRect rect, UvRect uv, float amount,
                        std::uint32_t rgba);
// A pie from twelve o'clock, clockwise, over amount of the full turn.
void DrawRadialFill(DrawList& list, const ui::Affine& transform, LocalRect rect, UvRect uv, float amount,
                    std::uint32_t rgba);

}  // namespace ww::desktop
