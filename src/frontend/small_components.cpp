/*
 * Small behaviours driven by the engine's Start, OnEnable and Update: a delayed coin flight, a
 * coin total, a spinner and a timed hide. They share no state with one another.
 */
#include "frontend/small_components.h"

#include <cmath>

#include "engine/app/app.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "match/currency.h"

namespace coil {

namespace {
Routine StartFlightAfter(CoinAnimation& coin, double seconds) {
  co_await WaitForSeconds(seconds);
  coin.isOnMove = true;
}
}  // namespace

void CoinAnimation::Start() { StartCoroutine(StartFlightAfter(*this, startWait)); }

void CoinAnimation::Update() {
  if (!isOnMove || !targetPoint) return;
  coinSpeed *= 1 + static_cast<float>(app().time().deltaTime);
  Vec3 from = transform().position();
  Vec3 to = targetPoint->transform().position();
  float dx = to.x - from.x, dy = to.y - from.y;
  float distance = std::sqrt(dx * dx + dy * dy);
  // Capping the step at the distance left keeps a fast coin from overshooting: at speed 0.5 with
  // 0.3 to go it moves 0.3 and the flight ends.
  float step = std::min(coinSpeed, distance);
  Vec3 next{from.x, from.y, 0};
  // On the target already, the division below would be by zero, so the coin stays put.
  if (distance > 0) {
    next.x += dx / distance * step;
    next.y += dy / distance * step;
  }
  transform().SetPosition(next);
  if (distance - step < 0.1f) isOnMove = false;
}

void MoneyManager::Start() {
  if (totalCoins) totalCoins->text = std::to_string(Currency(app()).TotalCoins());
}

void Rotate::Update() {
  if (auto* picture = GetComponent<Graphic>()) picture->rotation = std::fmod(picture->rotation + 1.0f, 360.0f);
}

void DisableMe::OnEnable() { startTime = app().time().time; }

void DisableMe::Update() {
  if (app().time().time >= startTime + seconds) gameObject().SetActive(false);
}

}  // namespace coil
