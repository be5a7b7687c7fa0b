// A loaded scene: its behaviours, found by object name, in the order they were added.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/behaviour.h"

namespace ww::core {

class App;

class Scene {
 public:
  Scene(App& app, std::string name, int index) : app_(app), name_(std::move(name)), index_(index) {}
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  template <class T, class... Args>
  T& Add(std::string name, Args&&... args) {
    auto object = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *object;
    Attach(std::move(object), std::move(name));
    return ref;
  }

  // The first live behaviour of that name in this scene; nullptr when there is none.
  Behaviour* Find(std::string_view name) const;
  template <class T>
  T* FindAs(std::string_view name) const {
    return dynamic_cast<T*>(Find(name));
  }

  const std::string& name() const { return name_; }
  int index() const { return index_; }
  App& app() const { return app_; }
  std::size_t size() const { return objects_.size(); }
  Behaviour& at(std::size_t i) const { return *objects_[i]; }

 private:
  friend class App;

  void Attach(std::unique_ptr<Behaviour> object, std::string name);
  // Frees destroyed behaviours; called by the App at the end of a frame.
  void Sweep();
  // Hands the process-wide behaviours to the App and frees the rest.
  std::vector<std::unique_ptr<Behaviour>> Unload();

  App& app_;
  std::string name_;
  int index_;
  std::vector<std::unique_ptr<Behaviour>> objects_;
};

}  // namespace ww::core
