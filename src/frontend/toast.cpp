#include "frontend/toast.h"

#include "engine/app/app.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace coil {

namespace {

constexpr int TOAST_ORDER = 6000;  // above every screen of the game

class Toast : public Component {
 public:
  double seconds = 2.5;

 protected:
  void Start() override { Invoke([this] { world().Destroy(gameObject()); }, seconds); }
};

}  // namespace

void ShowToast(World& world, const std::string& message, double seconds) {
  if (GameObject* old = world.FindObject("Toast")) world.Destroy(*old);
  GameObject& toast = world.CreateObject("Toast");
  // The screen's bottom strip, below every button of the menu and the lobby.
  toast.transform().localPosition = {0, -4.56f, 0};
  toast.transform().size = {4.6f, 0.42f};
  Image& band = toast.AddComponent<Image>();
  band.color = Color::Hex(0x1d2a3a, 0.9f);
  band.sortingOrder = TOAST_ORDER;
  band.raycastTarget = false;
  GameObject& label = world.CreateObject("ToastText", &toast.transform());
  label.transform().size = {4.4f, 0.45f};
  Text& text = label.AddComponent<Text>();
  text.text = message;
  text.fontSize = 0.26f;
  text.sortingOrder = TOAST_ORDER + 1;
  toast.AddComponent<Toast>().seconds = seconds;
}

}  // namespace coil
