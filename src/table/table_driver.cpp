// Finding the table of the current scene.
#include "table/table_driver.h"

#include "platform/core/scene.h"

namespace ww::table {

const TableDriver* FindTableDriver(const core::App& app) {
  const core::Scene* scene = app.scene();
  for (std::size_t i = 0; scene && i < scene->size(); ++i) {
    if (const auto* table = dynamic_cast<const TableDriver*>(&scene->at(i))) return table;
  }
  return nullptr;
}

}  // namespace ww::table
