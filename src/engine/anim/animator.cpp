#include "engine/anim/animator.h"

#include <cmath>

#include "engine/world/world.h"

namespace coil {

void Animator::AddClip(Clip clip) {
  if (default_.empty()) default_ = clip.name;
  if (current_.empty()) current_ = clip.name;
  std::string name = clip.name;
  clips_[name] = std::move(clip);
}

void Animator::AddTrigger(const std::string& trigger, const std::string& clip) { triggers_[trigger] = clip; }

void Animator::SetDefaultClip(const std::string& clip) {
  default_ = clip;
  current_ = clip;
  time_ = 0;
}

void Animator::SetTrigger(const std::string& trigger) {
  if (!isActiveAndEnabled()) return;
  auto it = triggers_.find(trigger);
  if (it != triggers_.end()) Play(it->second);
}

void Animator::Play(const std::string& clip) {
  current_ = clip;
  time_ = 0;
}

double Animator::normalizedTime() const {
  auto it = clips_.find(current_);
  if (it == clips_.end() || it->second.length <= 0) return 0;
  return time_ / it->second.length;
}

void Animator::OnEnable() { Play(default_); }

bool Animator::IsAnimating() const {
  auto it = clips_.find(current_);
  return it != clips_.end() && !it->second.loop;
}

void Animator::Update() {
  auto it = clips_.find(current_);
  if (it == clips_.end()) return;
  time_ += world().time().deltaTime * speed;
  const Clip& clip = it->second;
  if (time_ < clip.length || (clip.length <= 0 && clip.loop)) return;
  if (clip.loop) {
    time_ = clip.length > 0 ? std::fmod(time_, clip.length) : 0;
    return;
  }
  std::string event = clip.endEvent;
  int argument = clip.endEventArgument;
  Play(clip.next.empty() ? default_ : clip.next);
  if (!event.empty()) {
    auto handlers = events_.find(event);
    if (handlers != events_.end()) handlers->second.Invoke(argument);
  }
}

}  // namespace coil
