/*
 * While time remains, each update puts the transform at its saved position plus a fresh random
 * offset, and afterwards at the saved position itself. Offsets do not add up, because each starts
 * from originalPos.
 */
#include "match/camera_shake.h"

#include "engine/app/app.h"

namespace coil {

namespace {
// A uniform point inside the unit sphere, by rejection.
Vec3 InsideUnitSphere(Random& random) {
  while (true) {
    constexpr std::string_view purpose = CameraShake::DRAW_PURPOSE;
    Vec3 p{random.Range(-1.0f, 1.0f, purpose), random.Range(-1.0f, 1.0f, purpose), random.Range(-1.0f, 1.0f, purpose)};
    if (p.SqrMagnitude() <= 1) return p;
  }
}
}  // namespace

void CameraShake::Awake() {
  if (!camTransform) camTransform = &transform();
}

// The rest position is read at each enabling; a move made by other code after that is overwritten
// by the next Update.
void CameraShake::OnEnable() {
  if (camTransform) originalPos = camTransform->localPosition;
}

void CameraShake::Update() {
  if (!camTransform) return;
  if (shakeDuration > 0) {
    camTransform->localPosition = originalPos + InsideUnitSphere(app().random()) * shakeAmount;
    shakeDuration -= static_cast<float>(app().time().deltaTime) * decreaseFactor;
  } else {
    shakeDuration = 0;
    camTransform->localPosition = originalPos;
  }
}

}  // namespace coil
