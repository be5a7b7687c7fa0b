// One device: clock and loop, sequences, services, scenes, process-wide objects and the random
// source. Nothing here is global, so a test can run several Apps in one process.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scheduler.h"
#include "platform/core/service.h"

namespace ww::core {

struct AppOptions {
  std::uint64_t seed = 0;
};

class App {
 public:
  explicit App(AppOptions options = {});
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // One frame of realDeltaTime seconds: poll services, fixed steps, Update, sequences,
  // end-of-frame sequences, the frame-end tasks, the draw hook, then destruction and scene loading.
  void Frame(double realDeltaTime);

  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  Random& random() { return random_; }
  Log& log() { return log_; }
  const Log& log() const { return log_; }
  Scheduler& scheduler() { return scheduler_; }
  ServiceRegistry& services() { return services_; }
  SceneManager& scenes() { return scenes_; }
  template <class I>
  I& Get() const {
    return services_.Get<I>();
  }

  // Asks for a scene by name or position; it replaces the current one at the end of this frame.
  // Returns false for a scene nobody registered.
  bool LoadScene(std::string_view nameOrIndex);
  bool LoadScene(int index);
  Scene* scene() const { return scene_.get(); }
  bool IsLoadPending() const { return pendingScene_ != nullptr; }
  // Why the last scene failed to build; empty when it built.
  const std::string& sceneError() const { return sceneError_; }

  // The current scene's behaviour of that name, else the process-wide one.
  Behaviour* Find(std::string_view name) const;
  template <class T>
  T* FindAs(std::string_view name) const {
    return dynamic_cast<T*>(Find(name));
  }

  // Scripts end every cut-scene through its skip path in the frame it starts, so they never
  // wait for an animation; players see them.
  bool skipCutscenes = false;

  // Asks the front end to end the program after this frame; nothing is saved on the way.
  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // Runs the task once, after this frame's end-of-frame sequences, so that work asked for several
  // times in a frame is done once, on the state the whole frame left; a task asked for while the
  // tasks run still runs in this frame. Between frames, and once this frame's tasks have run (the
  // draw hook, the destruction and the scene change come after them), it runs at once, so nothing
  // asked for is left behind by a scene that closes.
  void AtFrameEnd(std::function<void()> task);

  // Runs after the end-of-frame sequences; the desktop front end draws here.
  void SetDrawHook(std::function<void()> hook) { drawHook_ = std::move(hook); }

 private:
  friend class Behaviour;
  friend class Scene;

  bool RegisterProcessWide(Behaviour& object);
  void AdvanceClock(double realDeltaTime);
  void RunFixedSteps();
  void RunFrameEndTasks();
  void StartPending();
  template <class F>
  void ForEachLive(F&& call);
  void SweepDestroyed();
  void SwitchScene();
  void Free(Behaviour& object);

  Clock clock_;
  Log log_;
  Random random_;
  Scheduler scheduler_{clock_, log_};
  ServiceRegistry services_;
  SceneManager scenes_;
  std::unique_ptr<Scene> scene_;
  const SceneManager::Entry* pendingScene_ = nullptr;
  std::string sceneError_;
  std::uint64_t fixedSteps_ = 0;
  std::vector<std::unique_ptr<Behaviour>> processObjects_;
  std::map<std::string, Behaviour*, std::less<>> processByName_;
  std::vector<std::function<void()>> frameEndTasks_;
  bool collectingFrameEndTasks_ = false;
  std::function<void()> drawHook_;
  bool quitRequested_ = false;
};

}  // namespace ww::core
