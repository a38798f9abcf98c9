/*
 * Advances the time of one current clip and decides what follows it. A looping clip wraps around;
 * any other hands over to its next clip or the default and then fires its end event. IdleFrames
 * and SkipFrames let a caller pass over frames in which nothing ends, and they add up time just as
 * Update does.
 */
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
  // The new clip may be the one current_ already names, since SetDefaultClip and Play accept names
  // not added yet.
  FindCurrent();
}

// An unknown name leaves playing_ null, and time then stands still.
void Animator::FindCurrent() {
  auto it = clips_.find(current_);
  playing_ = it == clips_.end() ? nullptr : &it->second;
}

void Animator::AddTrigger(const std::string& trigger, const std::string& clip) { triggers_[trigger] = clip; }

void Animator::SetDefaultClip(const std::string& clip) {
  default_ = clip;
  current_ = clip;
  time_ = 0;
  FindCurrent();
}

void Animator::SetTrigger(const std::string& trigger) {
  if (!isActiveAndEnabled()) return;
  auto it = triggers_.find(trigger);
  if (it != triggers_.end()) Play(it->second);
}

void Animator::Play(const std::string& clip) {
  current_ = clip;
  time_ = 0;
  FindCurrent();
}

double Animator::normalizedTime() const {
  if (!playing_ || playing_->length <= 0) return 0;
  return time_ / playing_->length;
}

void Animator::OnEnable() { Play(default_); }

bool Animator::IsAnimating() const { return playing_ && !playing_->loop; }

std::int64_t Animator::IdleFrames(const FrameStep& step, std::int64_t limit) const {
  if (!playing_ || playing_->loop) return limit;
  // The frames before the one in which Update's sum reaches the end.
  const double advance = step.deltaTime() * speed;
  // Adds step by step, as Update does, so rounding falls the same way. With length 1 and advance
  // 0.25 the answer is 3: the fourth frame reaches the end.
  double t = time_;
  std::int64_t frames = 0;
  while (frames < limit) {
    t += advance;
    if (t >= playing_->length) break;
    // Time that does not move forward never reaches the end.
    if (advance <= 0) return limit;
    ++frames;
  }
  return frames;
}

// Ends no clip and fires no event, so a skip should stay within what IdleFrames allowed.
bool Animator::SkipFrames(std::int64_t frames, double deltaTime) {
  if (!playing_) return false;
  const Clip& clip = *playing_;
  for (std::int64_t i = 0; i < frames; ++i) {
    time_ += deltaTime * speed;
    if (clip.loop && clip.length > 0 && time_ >= clip.length) time_ = std::fmod(time_, clip.length);
  }
  return false;
}

void Animator::Update() {
  if (!playing_) return;
  time_ += world().time().deltaTime * speed;
  const Clip& clip = *playing_;
  if (time_ < clip.length || (clip.length <= 0 && clip.loop)) return;
  if (clip.loop) {
    // Keeps the overshoot: 1.25 in a clip of length 1 goes on from 0.25.
    time_ = clip.length > 0 ? std::fmod(time_, clip.length) : 0;
    return;
  }
  std::string event = clip.endEvent;
  int argument = clip.endEventArgument;
  // Runs before the handlers, so a handler that plays another clip has the last word.
  Play(clip.next.empty() ? default_ : clip.next);
  if (!event.empty()) {
    auto handlers = events_.find(event);
    if (handlers != events_.end()) handlers->second.Invoke(argument);
  }
}

}  // namespace coil
