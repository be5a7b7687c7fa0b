// Selecting all of a field's text whenever the field is selected.
#include "platform/ui/input_field_select_all.h"

namespace ww::ui {

void InputFieldSelectAll::Awake() {
  field_.onSelect.push_back([this] {
    field_.selection = std::pair<std::size_t, std::size_t>{0, field_.text.size()};
  });
}

}  // namespace ww::ui
