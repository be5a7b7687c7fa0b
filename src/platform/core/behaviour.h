// A component of a scene: named, updated every frame and fixed step, owner of its sequences.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/reflect.h"
#include "platform/core/sequence.h"

namespace ww::core {

class App;
class Scene;

class Behaviour : public Reflectable {
 public:
  Behaviour() = default;
  Behaviour(const Behaviour&) = delete;
  Behaviour& operator=(const Behaviour&) = delete;
  ~Behaviour() override = default;

  // Called once, right after the behaviour joined its scene.
  virtual void Awake() {}
  // Called once before the first FixedUpdate or Update the behaviour takes part in.
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  // Called once before the behaviour is freed (destroyed, or its scene unloaded).
  virtual void OnDestroy() {}

  const std::string& name() const { return name_; }
  App& app() const { return *app_; }
  // Whether the behaviour has joined an App yet (app() is only valid then).
  bool InApp() const { return app_ != nullptr; }
  Scene& scene() const { return *scene_; }

  bool enabled = true;
  bool IsDestroyed() const { return destroyed_; }
  // Takes effect at the end of the frame; the behaviour stops taking part at once.
  void Destroy();

  void StartSequence(Sequence sequence);
  void StopAllSequences();

  // Makes this a process-wide object that survives scene changes. The first of a name
  // registers; a later one destroys itself and returns false.
  bool KeepForProcess();

  void Log(std::string_view line) const;

  void Reflect(Fields& fields) const override;
  std::string ReflectName() const override { return name_; }

 private:
  friend class Scene;
  friend class App;

  App* app_ = nullptr;
  Scene* scene_ = nullptr;
  std::string name_;
  bool started_ = false;
  bool destroyed_ = false;
  bool processWide_ = false;
};

}  // namespace ww::core
