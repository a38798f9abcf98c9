#include "engine/anim/animator.h"

#include <cmath>

#include "engine/time/time.h"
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

std::int64_t Animator::IdleFrames(const FrameStep& step, std::int64_t limit) const {
  auto it = clips_.find(current_);
  if (it == clips_.end() || it->second.loop) return limit;
  // The frames before the one in which Update's sum reaches the end.
  const double advance = step.deltaTime() * speed;
  double t = time_;
  std::int64_t frames = 0;
  while (frames < limit) {
    t += advance;
    if (t >= it->second.length) break;
    if (advance <= 0) return limit;
    ++frames;
  }
  return frames;
}

void Animator::SkipFrames(std::int64_t frames, double deltaTime) {
  auto it = clips_.find(current_);
  if (it == clips_.end()) return;
  const Clip& clip = it->second;
  for (std::int64_t i = 0; i < frames; ++i) {
    time_ += deltaTime * speed;
    if (clip.loop && clip.length > 0 && time_ >= clip.length) time_ = std::fmod(time_, clip.length);
  }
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
