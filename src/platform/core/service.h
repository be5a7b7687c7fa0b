// The services of one App (preferences, storage, audio, network…), found by their interface type.
#pragma once

#include <cassert>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace ww::core {

class Service {
 public:
  virtual ~Service() = default;
  // Called at the start of every frame, before any game code: callbacks of finished work run here.
  virtual void Poll(double unscaledDeltaTime) { (void)unscaledDeltaTime; }
};

class ServiceRegistry {
 public:
  // Registers a backend under the interface type I; a later Set of the same I replaces it.
  template <class I, class T>
  T& Set(std::unique_ptr<T> backend) {
    static_assert(std::is_base_of_v<I, T> && std::is_base_of_v<Service, I>);
    T& ref = *backend;
    Remove(typeid(I));
    byType_[typeid(I)] = &ref;
    owned_.push_back(std::move(backend));
    return ref;
  }
  template <class I>
  I* Find() const {
    auto it = byType_.find(typeid(I));
    return it == byType_.end() ? nullptr : static_cast<I*>(it->second);
  }
  template <class I>
  I& Get() const {
    I* service = Find<I>();
    assert(service && "service not registered");
    return *service;
  }
  void PollAll(double unscaledDeltaTime);

 private:
  void Remove(std::type_index type);

  std::unordered_map<std::type_index, Service*> byType_;
  std::vector<std::unique_ptr<Service>> owned_;
};

}  // namespace ww::core
