// The listeners of a network client's reports: one may be added or removed inside a report, and a
// removed one hears nothing more.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace ww::net {

template <class Listener>
class ListenerList {
 public:
  void Add(Listener& listener) {
    if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end())
      listeners_.push_back(&listener);
  }
  void Remove(Listener& listener) {
    std::replace(listeners_.begin(), listeners_.end(), &listener, static_cast<Listener*>(nullptr));
    if (reporting_ == 0) std::erase(listeners_, nullptr);
  }
  template <class Report>
  void Tell(const Report& report) {
    ++reporting_;
    // By index: a report may add a listener; a removed one is null until the outermost report ends.
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
      if (Listener* listener = listeners_[i]) report(*listener);
    }
    if (--reporting_ == 0) std::erase(listeners_, nullptr);
  }

 private:
  std::vector<Listener*> listeners_;
  int reporting_ = 0;
};

}  // namespace ww::net
