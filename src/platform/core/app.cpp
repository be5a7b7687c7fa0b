// The frame loop of one App and the life of its scenes and behaviours.
#include "platform/core/app.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace ww::core {

// Runs each frame in a fixed order and decides when behaviours start, run and are freed. Destroy
// and LoadScene only leave a mark during the frame; Frame acts on those marks in its last two
// steps, so the loops before them never lose an object they are visiting. Behaviours live in the
// scene or in processObjects_, which takes over the process-wide ones when a scene unloads. Both
// lists are walked by ForEachLive, and their objects end in Free.
App::App(AppOptions options) : random_(options.seed) {}

App::~App() {
  if (scene_) {
    for (auto& object : scene_->Unload()) processObjects_.push_back(std::move(object));
  }
  for (auto& object : processObjects_) Free(*object);
  processObjects_.clear();
}

bool App::LoadScene(std::string_view nameOrIndex) {
  const SceneManager::Entry* entry = scenes_.Lookup(nameOrIndex);
  if (!entry) {
    log_.Line("unknown scene " + std::string(nameOrIndex));
    return false;
  }
  // A second request before the switch replaces the first.
  pendingScene_ = entry;
  return true;
}

bool App::LoadScene(int index) { return LoadScene(std::to_string(index)); }

Behaviour* App::Find(std::string_view name) const {
  if (scene_) {
    if (Behaviour* found = scene_->Find(name)) return found;
  }
  auto it = processByName_.find(name);
  return it == processByName_.end() || it->second->destroyed_ ? nullptr : it->second;
}

bool App::RegisterProcessWide(Behaviour& object) {
  auto it = processByName_.find(object.name());
  // A holder already marked destroyed gives up the name at once, even though it is only freed at
  // the end of the frame.
  if (it != processByName_.end() && it->second != &object && !it->second->destroyed_) {
    object.Destroy();
    return false;
  }
  processByName_[object.name()] = &object;
  object.processWide_ = true;
  return true;
}

void App::Frame(double realDeltaTime) {
  collectingFrameEndTasks_ = true;
  AdvanceClock(realDeltaTime);
  services_.PollAll(clock_.unscaledDeltaTime);
  StartPending();
  RunFixedSteps();
  // Behaviours added during the fixed steps get their Start here, before any Update of this frame
  // runs.
  StartPending();
  ForEachLive([](Behaviour& object) { object.Update(); });
  scheduler_.RunFramePass();
  scheduler_.RunEndOfFramePass();
  RunFrameEndTasks();
  if (drawHook_) drawHook_();
  SweepDestroyed();
  SwitchScene();
}

void App::AtFrameEnd(std::function<void()> task) {
  if (collectingFrameEndTasks_) {
    frameEndTasks_.push_back(std::move(task));
  } else {
    task();
  }
}

void App::RunFrameEndTasks() {
  // Indexes, and each task moved out before it runs: a task may ask for another.
  for (std::size_t i = 0; i < frameEndTasks_.size(); ++i) {
    std::function<void()> task = std::move(frameEndTasks_[i]);
    task();
  }
  frameEndTasks_.clear();
  collectingFrameEndTasks_ = false;
}

void App::AdvanceClock(double realDeltaTime) {
  // A negative delta counts as 0, and one of 0.5 s as a third of a second.
  const double dt = std::clamp(realDeltaTime, 0.0, Clock::kMaximumDelta);
  ++clock_.frameCount;
  clock_.unscaledDeltaTime = dt;
  clock_.unscaledTime += dt;
  clock_.deltaTime = dt * clock_.timeScale;
  clock_.time += clock_.deltaTime;
}

void App::RunFixedSteps() {
  // Counting steps (not summing 0.02s) keeps the step count exact over long runs.
  const auto due = static_cast<std::uint64_t>(std::floor(clock_.time / Clock::kFixedStep + 1e-6));
  // At a game time of 0.05 s the quotient is 2.5, so two steps are due; the 1e-6 keeps a quotient
  // just under a whole number from losing its step.
  while (fixedSteps_ < due) {
    ++fixedSteps_;
    clock_.fixedTime = static_cast<double>(fixedSteps_) * Clock::kFixedStep;
    ForEachLive([](Behaviour& object) { object.FixedUpdate(); });
  }
}

void App::StartPending() {
  ForEachLive([](Behaviour&) {});
}

template <class F>
void App::ForEachLive(F&& call) {
  auto visit = [&](Behaviour& object) {
    if (object.destroyed_ || !object.enabled) return;
    if (!object.started_) {
      // Set before the call, so Start is never entered twice.
      object.started_ = true;
      object.Start();
      if (object.destroyed_) return;
    }
    call(object);
  };
  // Indexes, not iterators: a behaviour may add others while it runs.
  for (std::size_t i = 0; scene_ && i < scene_->objects_.size(); ++i) visit(*scene_->objects_[i]);
  for (std::size_t i = 0; i < processObjects_.size(); ++i) visit(*processObjects_[i]);
}

void App::Free(Behaviour& object) {
  scheduler_.DropAll(&object);
  object.OnDestroy();
  auto it = processByName_.find(object.name());
  // The name may already belong to a newer object, so the entry goes only if it still points here.
  if (it != processByName_.end() && it->second == &object) processByName_.erase(it);
}

void App::SweepDestroyed() {
  if (scene_) scene_->Sweep();
  std::vector<std::unique_ptr<Behaviour>> dead;
  for (auto& object : processObjects_) {
    if (object->destroyed_) dead.push_back(std::move(object));
  }
  std::erase(processObjects_, nullptr);
  for (auto& object : dead) Free(*object);
}

void App::SwitchScene() {
  // Cleared first, so a LoadScene call made while unloading or building stays pending for the next
  // frame.
  const SceneManager::Entry* entry = std::exchange(pendingScene_, nullptr);
  if (!entry) return;
  if (scene_) {
    for (auto& object : scene_->Unload()) processObjects_.push_back(std::move(object));
  }
  scene_ = std::make_unique<Scene>(*this, entry->name, entry->index);
  sceneError_.clear();
  try {
    // If this throws, the scene stays current with whatever was added before the exception.
    entry->build(*scene_);
  } catch (const std::exception& error) {
    sceneError_ = error.what();
    log_.Line("scene " + entry->name + " failed to load: " + sceneError_);
  }
}

}  // namespace ww::core
