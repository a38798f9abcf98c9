#include "engine/app/app.h"
#include "engine/app/frame_renderer.h"
#include "engine/app/frame_service.h"
#include "engine/ui/button.h"
#include "engine/ui/hit_test.h"
#include "engine/ui/input_field.h"

namespace coil {

// The whole frame, in order. Nothing else decides this order.
void App::Frame(double seconds) {
  World& w = *world_;
  w.time().Advance(seconds);

  HandleInput();  // 1. platform events: taps, typing, background, quit

  for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->Dispatch();  // 2. services
  w.Sweep();

  w.RunUpdatePhase();      // 3. component updates, in creation order
  w.RunRoutinePhase();     // 4. routines waiting for a frame, seconds or a condition
  w.RunTriggerPhase();     // 5. trigger area enter events
  w.RunEndOfFramePhase();  // 6. routines waiting for the end of the frame

  if (renderer_) renderer_->Draw(w);  // 7. drawing

  w.ApplyPendingSceneLoad();  // 8. a requested scene load
}

void App::HandleInput() {
  World& w = *world_;
  // Handlers may queue more input (a button that simulates a tap): take the batch first.
  std::vector<InputEvent> batch;
  batch.swap(input_);
  for (auto& event : batch) {
    switch (event.kind) {
      case InputEvent::Kind::Tap:
        if (Button* button = FindButtonAt(w, event.point)) button->Press();
        break;
      case InputEvent::Kind::TapObject: {
        GameObject* object = w.FindObject(event.target);
        Button* button = object ? object->GetComponent<Button>() : nullptr;
        if (!button) {
          log_.LogWarning("Tap on '" + event.target + "': no active button of that name");
        } else {
          button->Press();
        }
        break;
      }
      case InputEvent::Kind::Type: {
        GameObject* object = w.FindObject(event.target);
        InputField* field = object ? object->GetComponent<InputField>() : nullptr;
        if (!field) {
          log_.LogWarning("Typing into '" + event.target + "': no active input field of that name");
        } else {
          field->SetTextFromUser(event.text);
        }
        break;
      }
      case InputEvent::Kind::Pause:
        if (!paused_) {
          paused_ = true;
          w.BroadcastPause(true);
        }
        break;
      case InputEvent::Kind::Resume:
        if (paused_) {
          paused_ = false;
          w.BroadcastPause(false);
        }
        break;
      case InputEvent::Kind::Quit:
        if (!quitting_) {
          quitting_ = true;
          w.BroadcastQuit();
        }
        break;
    }
    w.Sweep();
  }
}

}  // namespace coil
