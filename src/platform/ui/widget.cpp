// Hierarchy, geometry and default pointer handling of widgets.
#include "platform/ui/widget.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ww::ui {

// Answers questions of visibility, size and place by walking the parent links on every call.
// Nothing is cached, so a change to any ancestor shows in the next answer. A parent owns its
// children through unique_ptr and a child points back at it, so moving a child must keep both
// sides in step. Size feeds WorldTransform, and hit tests, centres and bounds are built on those
// two.
bool Widget::ActiveInHierarchy() const {
  for (const Widget* widget = this; widget; widget = widget->parent_) {
    if (!widget->activeSelf) return false;
  }
  return true;
}

// Destroys the child and its whole subtree, so references to them dangle afterwards. A widget that
// is not a direct child is left alone.
void Widget::RemoveChild(const Widget& child) {
  std::erase_if(children_, [&child](const auto& owned) { return owned.get() == &child; });
}

std::unique_ptr<Widget> Widget::TakeChild(const Widget& child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&child](const auto& owned) { return owned.get() == &child; });
  if (it == children_.end()) return nullptr;
  // Ownership must leave the list before the erase, which would otherwise destroy the widget.
  std::unique_ptr<Widget> taken = std::move(*it);
  children_.erase(it);
  taken->parent_ = nullptr;
  return taken;
}

void Widget::SetSiblingIndex(std::size_t index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(),
                         [this](const auto& owned) { return owned.get() == this; });
  std::unique_ptr<Widget> self = std::move(*it);
  siblings.erase(it);
  // The index counts the siblings without this widget, and one too large means last. Moving A in
  // A, B, C to 1 gives B, A, C; to 9 gives B, C, A.
  index = std::min(index, siblings.size());
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
}

// For a stretched widget rect.size is added to the parent's size: (-20, -10) in a 400 × 300 parent
// gives 380 × 290. Scale is not included.
Vec2 Widget::Size() const {
  if (!rect.stretch) return rect.size;
  const Vec2 parentSize = parent_ ? parent_->Size() : Vec2{kCanvasWidth, kCanvasHeight};
  return parentSize + rect.size;
}

Affine Widget::WorldTransform() const {
  Vec2 anchorPoint{0, 0};
  if (parent_) {
    // The parent's local space has its origin at its pivot.
    const Vec2 parentSize = parent_->Size();
    const Vec2 parentTopLeft{-parent_->rect.pivot.x * parentSize.x, -parent_->rect.pivot.y * parentSize.y};
    // A stretched widget is anchored at its own pivot, so with zero position and size it covers
    // the parent exactly, whatever the pivot.
    const Vec2 anchor = rect.stretch ? rect.pivot : rect.anchor;
    // In a 400 × 300 parent with pivot (0.5, 0.5), the top left is (-200, -150) and anchor (1, 0)
    // lands on (200, -150).
    anchorPoint = parentTopLeft + Vec2{anchor.x * parentSize.x, anchor.y * parentSize.y};
  }
  const Affine local = Affine::Make(anchorPoint + rect.position, rect.rotation, rect.scale);
  return parent_ ? local.Then(parent_->WorldTransform()) : local;
}

Vec2 Widget::WorldCenter() const {
  const Vec2 size = Size();
  const Vec2 center{(0.5f - rect.pivot.x) * size.x, (0.5f - rect.pivot.y) * size.y};
  return WorldTransform().Apply(center);
}

// Takes the point into local space, so turned and scaled rects are tested exactly. A widget scaled
// to zero has no inverse and contains nothing. Edges count as inside; visibility is not
// considered.
bool Widget::Contains(Vec2 canvasPoint) const {
  const auto inverse = WorldTransform().Inverse();
  if (!inverse) return false;
  const Vec2 local = inverse->Apply(canvasPoint);
  const Vec2 size = Size();
  const float left = -rect.pivot.x * size.x;
  const float top = -rect.pivot.y * size.y;
  return local.x >= left && local.x <= left + size.x && local.y >= top && local.y <= top + size.y;
}

const Widget& Widget::Root() const {
  const Widget* top = this;
  while (top->parent_) top = top->parent_;
  return *top;
}

// Strict comparisons: rects that merely share an edge do not intersect.
bool Widget::Bounds::Intersects(const Bounds& other) const {
  return left < other.left + other.width && other.left < left + width && top < other.top + other.height &&
         other.top < top + height;
}

Widget::Bounds Widget::CanvasBounds() const {
  const Vec2 size = Size();
  const Vec2 topLeft{-rect.pivot.x * size.x, -rect.pivot.y * size.y};
  const Affine transform = WorldTransform();
  float left = std::numeric_limits<float>::max(), top = left;
  float right = std::numeric_limits<float>::lowest(), bottom = right;
  // Rotation can make any corner the outermost, so all four are measured. A 100 × 40 rect turned
  // by 90 degrees gives bounds 40 wide and 100 high.
  for (const Vec2 corner : {topLeft, topLeft + Vec2{size.x, 0}, topLeft + Vec2{0, size.y}, topLeft + size}) {
    const Vec2 point = transform.Apply(corner);
    left = std::min(left, point.x);
    right = std::max(right, point.x);
    top = std::min(top, point.y);
    bottom = std::max(bottom, point.y);
  }
  return {left, top, right - left, bottom - top};
}

void Widget::PointerDown(const PointerEvent& event) {
  for (const auto& handler : onPointerDown) handler(event);
}

void Widget::PointerUp(const PointerEvent& event) {
  for (const auto& handler : onPointerUp) handler(event);
}

void Widget::Click(const PointerEvent&) {}

void Widget::Drag(const PointerEvent& event) {
  for (const auto& handler : onDrag) handler(event);
}

// The two active values differ when an ancestor is hidden. x and y are the centre on the canvas,
// not rect.position.
void Widget::Reflect(core::Fields& fields) const {
  fields.Add("name", name_)
      .Add("active", ActiveInHierarchy())
      .Add("activeSelf", activeSelf)
      .Add("interactable", Interactable())
      .Add("color", color)
      .Add("x", WorldCenter().x)
      .Add("y", WorldCenter().y);
  const Bounds bounds = CanvasBounds();
  // To a hundredth, so that a turned or scaled rect prints the numbers its layout gave.
  const auto rounded = [](float v) { return std::round(static_cast<double>(v) * 100) / 100; };
  fields.Add("rect", std::vector<double>{rounded(bounds.left), rounded(bounds.top), rounded(bounds.width),
                                         rounded(bounds.height)});
}

// Visits a parent before its children. Children that a visit adds to its widget are visited in the
// same pass; a visit must not destroy the widget it is given.
void ForEachWidget(Widget& root, const std::function<void(Widget&)>& visit) {
  visit(root);
  // Indexes: a visit may add children.
  for (std::size_t i = 0; i < root.children().size(); ++i) ForEachWidget(*root.children()[i], visit);
}

}  // namespace ww::ui
