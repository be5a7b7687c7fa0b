// Pointer routing, lookup and drawing order of a scene's widgets.
#include "platform/ui/canvas.h"

#include <algorithm>

#include "platform/core/app.h"
#include "platform/services/keyboard.h"

namespace ww::ui {
namespace {

// Queues pointer input and, on Update, routes it through one widget tree. A press finds the
// topmost widget under the point, climbs to the one that takes input and stays bound to it until
// release; moves beyond a threshold turn it into a drag, of the widget or of the scroll view
// around it, and a release without a drag clicks. Hit testing walks the draw order backwards, so
// what is seen on top is hit first. FixedUpdate separately brings text from the on-screen keyboard
// back to the field being edited.
bool HasOwnHandlers(const Widget& widget) {
  return !widget.onPointerDown.empty() || !widget.onPointerUp.empty() || !widget.onDrag.empty();
}

// A widget taken out of the canvas ends its walk at another top than root, so the answer is false
// for it as for null.
bool IsInTree(const Widget& root, const Widget* widget) {
  if (widget == nullptr) return false;
  const Widget* top = widget;
  while (top->parent()) top = top->parent();
  return top == &root;
}

// Parents come before their children. An inactive widget hides its whole subtree, and a
// sortingOrder replaces the inherited layer for the widget and those below it, until one of them
// sets its own.
void CollectDrawOrder(Widget& widget, int layer, std::vector<std::pair<int, Widget*>>& out) {
  if (!widget.activeSelf) return;
  if (widget.sortingOrder) layer = *widget.sortingOrder;
  out.emplace_back(layer, &widget);
  for (const auto& child : widget.children()) CollectDrawOrder(*child, layer, out);
}

// The root knows its canvas, so that a widget can reach the scene's services.
class CanvasRoot : public Panel {
 public:
  explicit CanvasRoot(const Canvas& canvas) : Panel(Canvas::kObjectName), canvas_(canvas) {}
  const Canvas& canvas() const { return canvas_; }

 private:
  const Canvas& canvas_;
};

}  // namespace

// Null for a widget that is not attached to a canvas, whose topmost ancestor is then no
// CanvasRoot.
const Canvas* Canvas::Of(const Widget& widget) {
  const auto* root = dynamic_cast<const CanvasRoot*>(&widget.Root());
  return root ? &root->canvas() : nullptr;
}

TextFitter* Canvas::fitter() const { return InApp() ? app().services().Find<TextFitter>() : nullptr; }

Canvas::Canvas() : root_(std::make_unique<CanvasRoot>(*this)) {
  root_->rect.size = {kCanvasWidth, kCanvasHeight};
  root_->rect.pivot = {0, 0};
}

Canvas::~Canvas() = default;

void Canvas::AddLayout(Layout layout) {
  // Build has to come before the move, which empties the local layout. The layout is kept because
  // Instantiate takes templates from it later.
  layout.Build(*root_);
  layouts_.push_back(std::move(layout));
}

Widget& Canvas::Instantiate(std::string_view templateName, Widget& parent, std::string_view key) {
  // Layouts are asked in the order they were added, so the first with the template wins.
  for (const auto& layout : layouts_) {
    if (layout.HasTemplate(templateName)) return parent.AddChild(layout.Instantiate(templateName, key));
  }
  throw std::runtime_error("no template '" + std::string(templateName) + "'");
}

Canvas::Lookup Canvas::Resolve(std::string_view name) const {
  const auto all = FindAll(name);
  if (all.empty()) return {nullptr, "no widget named '" + std::string(name) + "'"};
  if (all.size() == 1) return {all.front(), {}};
  // Several widgets share the name, so visibility decides. Three of them with one shown resolve to
  // that one; with two shown the lookup fails and the message says 2 of 3.
  std::vector<Widget*> shown;
  std::copy_if(all.begin(), all.end(), std::back_inserter(shown),
               [](Widget* w) { return w->ActiveInHierarchy(); });
  if (shown.size() == 1) return {shown.front(), {}};
  // None shown: the screen built first, which a name had to itself before a later screen reused it.
  if (shown.empty()) return {all.front(), {}};
  return {nullptr, std::to_string(shown.size()) + " shown widgets of " + std::to_string(all.size()) +
                       " are named '" + std::string(name) + "'"};
}

// Input is queued and takes effect at the next Update, so handlers do not run inside the caller.
void Canvas::PointerDown(Vec2 point) { events_.push_back({Event::Kind::Down, point}); }
void Canvas::PointerMove(Vec2 point) { events_.push_back({Event::Kind::Move, point}); }
void Canvas::PointerUp(Vec2 point) { events_.push_back({Event::Kind::Up, point}); }
void Canvas::Scroll(Vec2 point, float pixels) {
  events_.push_back({Event::Kind::Scroll, point, nullptr, pixels});
}
// With a target the event skips hit testing and reaches the widget even when another covers it.
// The position is its centre at the time of queuing.
void Canvas::PressWidget(Widget& widget) {
  events_.push_back({Event::Kind::Down, widget.WorldCenter(), &widget});
}
void Canvas::ReleaseWidget(Widget& widget) {
  events_.push_back({Event::Kind::Up, widget.WorldCenter(), &widget});
}

std::vector<Widget*> Canvas::DrawOrder() const {
  std::vector<std::pair<int, Widget*>> layered;
  CollectDrawOrder(*root_, 0, layered);
  // The sort has to be stable: widgets of equal layer keep tree order, so children stay above
  // their parent and later siblings above earlier ones.
  std::stable_sort(layered.begin(), layered.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Widget*> order;
  order.reserve(layered.size());
  for (const auto& [layer, widget] : layered) order.push_back(widget);
  return order;
}

void Canvas::Update() {
  // These flags last from one Update to the next, so they are reset before the events that may set
  // them.
  pointer_.pressedThisFrame = false;
  pointer_.releasedThisFrame = false;
  while (!events_.empty()) {
    // A copy, since the entry is gone after the pop. Events queued by a handler are still handled
    // in this same Update.
    const Event event = events_.front();
    events_.pop_front();
    Handle(event);
  }
}

void Canvas::FixedUpdate() {
  if (!keyboard_) return;
  // While the keyboard is visible nothing is copied; the text arrives at once when it closes.
  if (keyboard_->status == services::KeyboardHandle::Status::Visible) return;
  const bool done = keyboard_->status == services::KeyboardHandle::Status::Done;
  InputField* field = std::exchange(editing_, nullptr);
  // The text is copied before the handle that holds it is released, and both members are cleared
  // before the field is changed, so handlers find no edit in progress.
  const std::string typed = keyboard_->text;
  keyboard_.reset();
  // A keyboard closed in another way than Done leaves the field as it was.
  if (done && IsInTree(*root_, field)) field->SetTextAsTyped(typed);
}

void Canvas::Handle(const Event& event) {
  if (event.target && !IsInTree(*root_, event.target)) return;
  // A press whose widget has left the tree ends here without PointerUp or a click.
  if (pressed_ && !IsInTree(*root_, pressed_)) pressed_ = dragging_ = nullptr;
  switch (event.kind) {
    case Event::Kind::Down:
      HandleDown(event);
      break;
    case Event::Kind::Move:
      HandleMove(event);
      break;
    case Event::Kind::Up:
      HandleUp(event);
      break;
    case Event::Kind::Scroll:
      HandleScroll(event);
      break;
  }
}

void Canvas::HandleDown(const Event& event) {
  pointer_.position = pressPosition_ = lastPosition_ = event.position;
  pointer_.isDown = pointer_.pressedThisFrame = true;
  // An open option list takes the press ahead of the widgets under it. Presses aimed at a widget
  // do not go through it.
  if (expandedDropdown_ && !event.target && HandleExpandedDropdown(event.position)) return;
  Widget* hit = event.target ? event.target : HitTest(event.position);
  Widget* target = event.target ? event.target : Receiver(hit);
  pointer_.overWidget = hit != nullptr;
  // Selection is settled before the Interactable check, so a press on nothing selectable clears
  // it.
  pointer_.selected = target && target->IsSelectable() ? target : nullptr;
  if (!target || !target->Interactable()) return;
  pressed_ = target;
  dragging_ = nullptr;
  target->PointerDown({event.position, pressPosition_, {0, 0}});
}

void Canvas::HandleMove(const Event& event) {
  // The step since the last event, not since the press: the first drag call leaves out movement
  // made below the threshold.
  const Vec2 delta = event.position - lastPosition_;
  pointer_.position = lastPosition_ = event.position;
  if (!pressed_) return;
  if (!dragging_ && Length(event.position - pressPosition_) > kDragThreshold) {
    ScrollView* scroller = EnclosingScrollView(pressed_);
    // A slider or a widget with its own handlers keeps the drag even inside a scroll view; a plain
    // button there hands it to the view, so a list scrolls when dragged by its buttons.
    const bool ownDrag = HasOwnHandlers(*pressed_) || dynamic_cast<Slider*>(pressed_) || !scroller;
    dragging_ = ownDrag ? pressed_ : scroller;
  }
  if (dragging_) dragging_->Drag({event.position, pressPosition_, delta});
}

void Canvas::HandleUp(const Event& event) {
  pointer_.position = event.position;
  pointer_.isDown = false;
  pointer_.releasedThisFrame = true;
  // Both are cleared before callbacks run, so the press is already over for them.
  Widget* widget = std::exchange(pressed_, nullptr);
  Widget* dragged = std::exchange(dragging_, nullptr);
  if (!widget) return;
  const PointerEvent pointerEvent{event.position, pressPosition_, event.position - lastPosition_};
  // Sent even when the pointer has left the widget or dragged, so that each press still in the
  // tree gets its end.
  widget->PointerUp(pointerEvent);
  const bool over = event.target == widget || widget->Contains(event.position);
  // A press that turned into a drag (of the widget or of its scroll view) is no click.
  const bool clicked = over && !dragged && widget->Interactable() && widget->ActiveInHierarchy();
  if (!clicked) return;
  // The keyboard opens before Click, so click handlers run with the field already in editing.
  if (auto* field = dynamic_cast<InputField*>(widget)) OpenKeyboard(*field);
  widget->Click(pointerEvent);
  // Read after Click, to see the state the click left.
  if (auto* dropdown = dynamic_cast<Dropdown*>(widget); dropdown && dropdown->expanded)
    expandedDropdown_ = dropdown;
}

void Canvas::HandleScroll(const Event& event) {
  // Starts at the hit widget itself and climbs, so the innermost scroll view takes the whole
  // scroll.
  for (Widget* widget = HitTest(event.position); widget; widget = widget->parent()) {
    if (auto* view = dynamic_cast<ScrollView*>(widget)) {
      view->ScrollBy(-event.pixels);
      return;
    }
  }
}

bool Canvas::HandleExpandedDropdown(Vec2 point) {
  Dropdown* dropdown = std::exchange(expandedDropdown_, nullptr);
  // False lets the press go on as an ordinary one, when the dropdown is no longer in the tree or
  // not shown.
  if (!IsInTree(*root_, dropdown) || !dropdown->ActiveInHierarchy()) return false;
  const int option = dropdown->OptionAt(point);
  dropdown->expanded = false;
  // A negative option means the press missed the list; it then closes without a change. Either way
  // the press is used up and does not reach the widget below.
  if (option >= 0) dropdown->SetValue(option);
  pointer_.overWidget = true;
  pointer_.selected = dropdown;
  return true;
}

Widget* Canvas::HitTest(Vec2 point) const {
  const auto order = DrawOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Widget* widget = *it;
    if (!widget->raycastTarget || !widget->Contains(point)) continue;
    const ScrollView* clip = EnclosingScrollView(widget);
    // The part of a widget scrolled out of its view cannot be hit, though its own rect contains
    // the point.
    if (clip && !clip->Contains(point)) continue;
    return widget;
  }
  return nullptr;
}

// Lets a press on a label inside a button reach the button: the first ancestor, or the hit itself,
// that can take input.
Widget* Canvas::Receiver(Widget* hit) const {
  for (Widget* widget = hit; widget; widget = widget->parent()) {
    if (widget->IsSelectable() || HasOwnHandlers(*widget) || dynamic_cast<ScrollView*>(widget)) return widget;
  }
  return nullptr;
}

// The search starts at the parent, so a scroll view is not its own enclosing one.
ScrollView* Canvas::EnclosingScrollView(Widget* widget) const {
  for (Widget* up = widget ? widget->parent() : nullptr; up; up = up->parent()) {
    if (auto* view = dynamic_cast<ScrollView*>(up)) return view;
  }
  return nullptr;
}

void Canvas::OpenKeyboard(InputField& field) {
  auto* keyboard = app().services().Find<services::Keyboard>();
  if (!keyboard) return;
  // Handlers run before the selection is read, so a selection they set applies to this opening.
  // Reading clears it, and the next opening starts without one.
  for (const auto& handler : field.onSelect) handler();
  const auto selection = std::exchange(field.selection, std::nullopt);
  keyboard_ = selection ? keyboard->OpenSelected(field.text, selection->first, selection->second)
                        : keyboard->Open(field.text);
  editing_ = &field;
}

}  // namespace ww::ui
