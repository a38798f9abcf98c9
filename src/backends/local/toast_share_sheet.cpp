#include "backends/local/toast_share_sheet.h"

#include <utility>

#include "engine/app/app.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace coil {

namespace {
constexpr int TOAST_ORDER = 6000;  // above every screen of the game

// Goes away by itself.
class Toast : public Component {
 protected:
  void Start() override { Invoke([this] { world().Destroy(gameObject()); }, ToastShareSheet::TOAST_SECONDS); }
};
}  // namespace

ToastShareSheet::ToastShareSheet(App& app, std::function<bool(const std::string&)> copy)
    : app_(app), copy_(std::move(copy)) {
  app_.AddService(*this);
}

void ToastShareSheet::Open(platform::ShareRequest request, std::function<void(platform::ShareResult)> onResult) {
  // A sheet still open is replaced; its caller hears that nothing was shared.
  if (auto earlier = std::exchange(pending_, {})) earlier(platform::ShareResult::NotShared);
  bool copied = copy_ && copy_(request.text);
  result_ = copied ? platform::ShareResult::Shared : platform::ShareResult::NotShared;
  ShowToast(copied ? "Invitation copied to the clipboard" : "Could not copy the invitation");
  pending_ = std::move(onResult);
}

void ToastShareSheet::Dispatch() {
  if (auto answer = std::exchange(pending_, {})) answer(result_);
}

void ToastShareSheet::ShowToast(const std::string& message) {
  World& world = app_.world();
  if (GameObject* old = world.FindObject("ShareToast")) world.Destroy(*old);
  GameObject& toast = world.CreateObject("ShareToast");
  toast.transform().localPosition = {0, -3.6f, 0};
  toast.transform().size = {4.6f, 0.6f};
  Image& band = toast.AddComponent<Image>();
  band.color = Color::Hex(0x1d2a3a, 0.9f);
  band.sortingOrder = TOAST_ORDER;
  band.raycastTarget = false;
  GameObject& label = world.CreateObject("ShareToastText", &toast.transform());
  label.transform().size = {4.4f, 0.45f};
  Text& text = label.AddComponent<Text>();
  text.text = message;
  text.fontSize = 0.26f;
  text.sortingOrder = TOAST_ORDER + 1;
  toast.AddComponent<Toast>();
}

}  // namespace coil
