// Each sprite is a coverage function of the pixel centre, antialiased over one pixel.
#include "platform/desktop/sprite_factory.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <numbers>

namespace ww::desktop {
namespace {

struct Point {
  float x, y;
};

// Brightness and coverage of a pixel, both 0 … 1.
struct Shade {
  float brightness = 1;
  float alpha = 0;
};

using Painter = std::function<Shade(Point)>;

float Coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

// Signed distance to a rounded box centred at c with half size h and corner radius r.
float RoundedBox(Point p, Point c, Point h, float r) {
  const float qx = std::abs(p.x - c.x) - h.x + r;
  const float qy = std::abs(p.y - c.y) - h.y + r;
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - r;
}

float Circle(Point p, Point c, float r) { return std::hypot(p.x - c.x, p.y - c.y) - r; }

float Segment(Point p, Point a, Point b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// Signed distance to a closed polygon, negative inside (even-odd rule).
float Polygon(Point p, std::initializer_list<Point> corners) {
  float distance = std::numeric_limits<float>::max();
  bool inside = false;
  Point a = *(corners.end() - 1);
  for (Point b : corners) {
    distance = std::min(distance, Segment(p, a, b));
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    a = b;
  }
  return inside ? -distance : distance;
}

// Distance to the arc of radius r round c between two angles (radians, clockwise from +x since y
// points down).
float Arc(Point p, Point c, float r, float from, float to) {
  const float angle = std::atan2(p.y - c.y, p.x - c.x);
  if (angle >= from && angle <= to) return std::abs(Circle(p, c, r));
  const Point start{c.x + r * std::cos(from), c.y + r * std::sin(from)};
  const Point end{c.x + r * std::cos(to), c.y + r * std::sin(to)};
  return std::min(std::hypot(p.x - start.x, p.y - start.y), std::hypot(p.x - end.x, p.y - end.y));
}

// Puts a shade over another, both unpremultiplied.
Shade Over(Shade top, Shade bottom) {
  const float alpha = top.alpha + bottom.alpha * (1 - top.alpha);
  if (alpha <= 0) return {};
  const float brightness =
      (top.brightness * top.alpha + bottom.brightness * bottom.alpha * (1 - top.alpha)) / alpha;
  return {brightness, alpha};
}

SpriteImage Draw(std::string name, int width, int height, std::array<int, 4> border, const Painter& paint) {
  SpriteImage image{std::move(name), width, height, {}, border, 0.5f};
  image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Shade shade = paint({x + 0.5f, y + 0.5f});
      const auto value = static_cast<std::uint8_t>(std::lround(shade.brightness * shade.alpha * 255));
      const auto alpha = static_cast<std::uint8_t>(std::lround(shade.alpha * 255));
      std::uint8_t* pixel = &image.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      pixel[0] = pixel[1] = pixel[2] = value;
      pixel[3] = alpha;
    }
  }
  return image;
}

constexpr int kBox = 96;       // pixels of the rounded sprites
constexpr float kRadius = 28;  // their corner radius
constexpr int kSlice = 32;     // their nine-slice border

SpriteImage Panel() {
  return Draw("panel", kBox, kBox, {kSlice, kSlice, kSlice, kSlice}, [](Point p) {
    return Shade{1, Coverage(RoundedBox(p, {48, 48}, {48, 48}, kRadius))};
  });
}

// A chunky game button: a lighter face over a darker lip along the bottom edge.
SpriteImage Button() {
  constexpr float kLip = 7;
  return Draw("button", kBox, kBox, {kSlice, kSlice, kSlice, kSlice + 6}, [](Point p) {
    const Shade lip{0.66f, Coverage(RoundedBox(p, {48, 48}, {48, 48}, kRadius))};
    const float face = RoundedBox(p, {48, 48 - kLip / 2}, {48, 48 - kLip / 2}, kRadius);
    const float gloss = 1.0f - 0.1f * std::clamp((p.y - 20) / 60, 0.0f, 1.0f);
    return Over({gloss, Coverage(face)}, lip);
  });
}

SpriteImage Frame() {
  return Draw("frame", kBox, kBox, {kSlice, kSlice, kSlice, kSlice}, [](Point p) {
    const float outer = RoundedBox(p, {48, 48}, {48, 48}, kRadius);
    return Shade{1, Coverage(std::max(outer, -outer - 6))};
  });
}

SpriteImage Shadow() {
  return Draw("shadow", kBox, kBox, {40, 40, 40, 40}, [](Point p) {
    const float d = RoundedBox(p, {48, 48}, {12, 12}, 4);
    const float t = std::clamp(d / 36, 0.0f, 1.0f);
    return Shade{0, (1 - t) * (1 - t)};
  });
}

// A capsule when stretched: a circle whose middle row and column have no width.
SpriteImage Pill() {
  return Draw("fillBar", 64, 64, {32, 32, 32, 32}, [](Point p) {
    return Shade{1, Coverage(Circle(p, {32, 32}, 32))};
  });
}

SpriteImage Disc(std::string name) {
  return Draw(std::move(name), 128, 128, {0, 0, 0, 0}, [](Point p) {
    return Shade{1, Coverage(Circle(p, {64, 64}, 63))};
  });
}

SpriteImage Ring() {
  return Draw("ring", 128, 128, {0, 0, 0, 0}, [](Point p) {
    const float d = Circle(p, {64, 64}, 63);
    return Shade{1, Coverage(std::max(d, -d - 10))};
  });
}

// A token: a disc with a darker rim and a soft highlight towards the top left.
SpriteImage Marker() {
  return Draw("marker", 128, 128, {0, 0, 0, 0}, [](Point p) {
    const float d = Circle(p, {64, 64}, 63);
    const float rim = std::clamp(0.5f - (-d - 9), 0.0f, 1.0f);
    const float light = std::clamp(1 - Circle(p, {48, 44}, 0) / 90, 0.0f, 1.0f);
    return Shade{(1 - rim) * (0.88f + 0.12f * light) + rim * 0.62f, Coverage(d)};
  });
}

SpriteImage Knob() {
  return Draw("knob", 96, 96, {0, 0, 0, 0}, [](Point p) {
    const Shade shadow{0, 0.35f * Coverage(Circle(p, {48, 51}, 44) / 3)};
    const Shade face{1, Coverage(Circle(p, {48, 46}, 42))};
    return Over(face, shadow);
  });
}

SpriteImage Checkmark() {
  return Draw("checkmark", 96, 96, {0, 0, 0, 0}, [](Point p) {
    const float d = std::min(Segment(p, {20, 50}, {40, 70}), Segment(p, {40, 70}, {76, 28}));
    return Shade{1, Coverage(d - 8)};
  });
}

SpriteImage Cross() {
  return Draw("cross", 96, 96, {0, 0, 0, 0}, [](Point p) {
    const float d = std::min(Segment(p, {26, 26}, {70, 70}), Segment(p, {70, 26}, {26, 70}));
    return Shade{1, Coverage(d - 7)};
  });
}

SpriteImage ArrowDown() {
  return Draw("arrowDown", 64, 40, {0, 0, 0, 0}, [](Point p) {
    const float d = std::min(Segment(p, {12, 10}, {32, 30}), Segment(p, {32, 30}, {52, 10}));
    return Shade{1, Coverage(d - 5)};
  });
}

// The token badges are drawn in the tint colour with a near-black outline and glyph, so that
// they read on a photo, on a light token and on the dark table alike.
constexpr float kInk = 0.1f;  // brightness of outlines and glyphs
constexpr int kBadge = 160;   // pixels of a badge
constexpr Point kBadgeCentre{80, 80};

// A shape of signed distance d, filled with the tint and outlined in ink.
Shade Outlined(float d, float outline) {
  const float fill = Coverage(d);
  return {kInk + (1 - kInk) * fill, Coverage(d - outline)};
}

// A tinted disc with an ink rim and an ink glyph of signed distance glyph.
Shade Badge(Point p, float glyph) {
  const float disc = Circle(p, kBadgeCentre, 78);
  const float face = Coverage(disc + 10) * (1 - Coverage(glyph));
  return {kInk + (1 - kInk) * face, Coverage(disc)};
}

// A lightning bolt alone, big enough to lie across a token.
SpriteImage BoltMark() {
  return Draw("boltMark", kBadge, kBadge, {0, 0, 0, 0}, [](Point p) {
    const float bolt = Polygon(p, {{88, 8}, {124, 8}, {98, 60}, {126, 60}, {58, 152}, {72, 90}, {40, 90}});
    return Outlined(bolt, 9);
  });
}

// A clown's face: eyes, a round nose and a wide smile.
SpriteImage ClownBadge() {
  return Draw("clownBadge", kBadge, kBadge, {0, 0, 0, 0}, [](Point p) {
    const float eyes = std::min(Circle(p, {56, 58}, 10), Circle(p, {104, 58}, 10));
    const float nose = Circle(p, {80, 84}, 13);
    const float pi = std::numbers::pi_v<float>;
    const float smile = Arc(p, {80, 78}, 40, pi * 0.18f, pi * 0.82f) - 7;
    return Badge(p, std::min({eyes, nose, smile}));
  });
}

// Two linked rings: a pair, for a partner guess and a handshake.
SpriteImage LinkBadge() {
  return Draw("linkBadge", kBadge, kBadge, {0, 0, 0, 0}, [](Point p) {
    const float left = std::abs(Circle(p, {60, 80}, 28)) - 7;
    const float right = std::abs(Circle(p, {100, 80}, 28)) - 7;
    return Badge(p, std::min(left, right));
  });
}

// A three-pointed crown for the winners.
SpriteImage CrownBadge() {
  return Draw("crownBadge", kBadge, kBadge, {0, 0, 0, 0}, [](Point p) {
    const float body =
        Polygon(p, {{36, 110}, {36, 56}, {58, 82}, {80, 42}, {102, 82}, {124, 56}, {124, 110}});
    const float jewels = std::min({Circle(p, {36, 52}, 8), Circle(p, {80, 38}, 8), Circle(p, {124, 52}, 8)});
    return Badge(p, std::min(body, jewels));
  });
}

// A thick ring with four pointers aimed at the chosen token.
SpriteImage TargetRing() {
  return Draw("targetRing", 256, 256, {0, 0, 0, 0}, [](Point p) {
    const float ring = std::abs(Circle(p, {128, 128}, 112)) - 9;
    const float pointers = std::min(
        {Polygon(p, {{112, 4}, {144, 4}, {128, 34}}), Polygon(p, {{112, 252}, {144, 252}, {128, 222}}),
         Polygon(p, {{4, 112}, {4, 144}, {34, 128}}), Polygon(p, {{252, 112}, {252, 144}, {222, 128}})});
    return Outlined(std::min(ring, pointers), 4);
  });
}

// A new moon's sickle: a disc with an offset disc cut out of it.
SpriteImage Crescent() {
  return Draw("crescent", 128, 128, {0, 0, 0, 0}, [](Point p) {
    return Shade{1, Coverage(std::max(Circle(p, {64, 64}, 60), -Circle(p, {90, 48}, 52)))};
  });
}

// Stands in for a character that no font has.
SpriteImage GlyphBox() {
  return Draw("glyphBox", 24, 24, {6, 6, 6, 6}, [](Point p) {
    const float outer = RoundedBox(p, {12, 12}, {12, 12}, 2);
    return Shade{1, Coverage(std::max(outer, -outer - 3))};
  });
}

SpriteImage White() {
  return Draw("white", 4, 4, {0, 0, 0, 0}, [](Point) { return Shade{1, 1}; });
}

}  // namespace

std::vector<SpriteImage> MakeBuiltInSprites() {
  std::vector<SpriteImage> sprites;
  sprites.push_back(White());
  sprites.push_back(Panel());
  sprites.push_back(Button());
  sprites.push_back(Frame());
  sprites.push_back(Shadow());
  sprites.push_back(Pill());
  sprites.push_back(Disc("circle"));
  sprites.push_back(Ring());
  sprites.push_back(Marker());
  sprites.push_back(Knob());
  sprites.push_back(Checkmark());
  sprites.push_back(Cross());
  sprites.push_back(ArrowDown());
  sprites.push_back(GlyphBox());
  sprites.push_back(BoltMark());
  sprites.push_back(ClownBadge());
  sprites.push_back(LinkBadge());
  sprites.push_back(CrownBadge());
  sprites.push_back(TargetRing());
  sprites.push_back(Crescent());
  return sprites;
}

}  // namespace ww::desktop
