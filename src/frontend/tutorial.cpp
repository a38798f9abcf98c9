/*
 * Bobs the hint arrow between its starting height and `_distance` above it until the hint counts
 * as seen. Start records the resting height, Update moves the arrow and watches for the tutorial
 * menu, and Dismiss stores the key and hides the prompt and the blocker.
 */
#include "frontend/tutorial.h"

#include <cmath>

#include "engine/app/app.h"

namespace coil {

bool Tutorial::Seen() const { return !app().settings().GetString(FIRST_TIME_KEY, "").empty(); }

void Tutorial::Start() {
  _rectTransform = &transform();
  if (Seen()) {
    if (tutorialPrompt) tutorialPrompt->SetActive(false);
    if (visualBlocker) visualBlocker->SetActive(false);
    return;
  }
  _initialPosition = _rectTransform->localPosition.y;
  position_ = _initialPosition;
}

void Tutorial::OnEnable() { bobUntil_ = app().time().time + BOB_SECONDS; }

bool Tutorial::IsAnimating() const { return !Seen() && app().time().time < bobUntil_; }

void Tutorial::Dismiss() {
  if (!Seen()) app().settings().SetString(FIRST_TIME_KEY, "NO");
  if (tutorialPrompt) tutorialPrompt->SetActive(false);
  if (visualBlocker) visualBlocker->SetActive(false);
}

void Tutorial::Update() {
  if (Seen()) return;
  if (tutorialMenu && tutorialMenu->activeInHierarchy()) {
    Dismiss();
    return;
  }
  if (!IsAnimating()) {
    // At rest where the bob began, pointing at the button.
    position_ = _initialPosition;
    _rectTransform->localPosition.y = position_;
    return;
  }
  position_ += _speed * static_cast<float>(app().time().deltaTime);
  _rectTransform->localPosition.y = position_;
  if (position_ >= _initialPosition + _distance) {
    // The sign is set outright rather than flipped: after a long frame the arrow may still be past
    // the end on the next update, and a flip would send it the wrong way.
    _speed = -std::fabs(_speed);
  } else if (position_ <= _initialPosition) {
    _speed = std::fabs(_speed);
  }
}

}  // namespace coil
