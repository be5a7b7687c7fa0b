// Ownership and polling of an App's services.
#include "platform/core/service.h"

#include <algorithm>

namespace ww::core {

// A Poll must not register or replace services: that would change owned_ during this loop.
void ServiceRegistry::PollAll(double unscaledDeltaTime) {
  for (const auto& service : owned_) service->Poll(unscaledDeltaTime);
}

void ServiceRegistry::Remove(std::type_index type) {
  auto it = byType_.find(type);
  if (it == byType_.end()) return;
  Service* old = it->second;
  // Unlisted first, so Find cannot return a service being destroyed.
  byType_.erase(it);
  std::erase_if(owned_, [old](const auto& owned) { return owned.get() == old; });
}

}  // namespace ww::core
