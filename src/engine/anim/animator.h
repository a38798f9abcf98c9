#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/world/component.h"

namespace coil {

// Plays named clips on triggers. A clip that ends calls its end event, by name, with an
// integer argument; the length of each clip is scene content. Triggers are taken only while
// the animator is enabled; enabling it again starts from the default clip.
class Animator : public Component {
 public:
  struct Clip {
    std::string name;
    double length = 0;  // seconds
    bool loop = false;
    std::string endEvent;  // called when a non-looping clip ends; empty for none
    int endEventArgument = 0;
    std::string next;  // the clip that follows a non-looping clip; empty: the default clip
  };

  void AddClip(Clip clip);
  void AddTrigger(const std::string& trigger, const std::string& clip);
  void SetDefaultClip(const std::string& clip);
  // Handlers of an end event; an owner's handlers go when the owner dies.
  Signal<int>& Event(const std::string& name) { return events_[name]; }

  void SetTrigger(const std::string& trigger);
  void ResetTrigger(const std::string& /*trigger*/) {}
  double speed = 1;

  const std::string& currentClip() const { return current_; }
  double clipTime() const { return time_; }
  // How far the current clip is, 0..1.
  double normalizedTime() const;
  // A clip that ends (and calls its event) is playing.
  bool IsAnimating() const override;
  // Idle until a clip that ends reaches its end; the clip's time moves frame by frame.
  std::int64_t IdleFrames(const FrameStep& step, std::int64_t limit) const override;
  bool TicksWhileIdle() const override { return playing_ != nullptr; }
  bool SkipFrames(std::int64_t frames, double deltaTime) override;
  bool SkipMovesTriggers() const override { return false; }

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void Play(const std::string& clip);
  void FindCurrent();
  const Clip* playing_ = nullptr;  // current_'s clip, looked up once per change
  std::map<std::string, Clip> clips_;
  std::map<std::string, std::string> triggers_;
  std::map<std::string, Signal<int>> events_;
  std::string default_;
  std::string current_;
  double time_ = 0;
};

}  // namespace coil
