/*
 * Starts an endless pulse on the video button when enabled and ends it when disabled.
 */
#include "services/main_menu.h"

#include "engine/tween/scale_tween.h"
#include "engine/world/game_object.h"

namespace coil {

void MainMenu::OnEnable() {
  if (adPrompt) adPrompt->SetActive(true);
  if (!videoButton) return;
  ScaleTween& pulse = ScaleTween::Scale(*videoButton, {1.2f, 1.2f, 1}, 1.3, Ease::Linear);
  pulse.pingPong = true;
  pulse.repeats = -1;
}

void MainMenu::OnDisable() {
  if (!videoButton) return;
  if (auto* pulse = videoButton->GetComponent<ScaleTween>()) pulse->Cancel();
  // Restores the normal size, wherever in its pulse the button was stopped.
  videoButton->transform().localScale = {1, 1, 1};
}

}  // namespace coil
