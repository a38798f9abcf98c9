/*
 * Layers small factory functions on one another: MakeObject creates and places the object,
 * AddImage or MakeText gives it something to draw, and MakeButton and MakeBlocker build on
 * MakeImage. Each returns a reference to the part it made, so callers can adjust it or use its
 * transform as a parent.
 */
#include "scenes/scene_widgets.h"

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world/world.h"

namespace coil::widgets {

namespace {
constexpr Vec2 SCREEN_SIZE{5.4f, 9.6f};  // scene units
}  // namespace

GameObject& MakeObject(World& world, const std::string& name, Transform* parent, Vec2 position, Vec2 size,
                       bool active) {
  GameObject& object = world.CreateObject(name, parent, active);
  object.transform().localPosition = {position.x, position.y, 0};
  object.transform().size = size;
  return object;
}

Image& AddImage(GameObject& object, const std::string& sprite, Color color) {
  Image& image = object.AddComponent<Image>();
  image.sprite = sprite;
  image.color = color;
  return image;
}

Image& MakeImage(World& world, const std::string& name, Transform* parent, Vec2 position, Vec2 size,
                 const std::string& sprite, Color color, int order, bool active) {
  Image& image = AddImage(MakeObject(world, name, parent, position, size, active), sprite, color);
  // AddImage leaves the order at its default, so the caller's order has to be set here.
  image.sortingOrder = order;
  return image;
}

Text& MakeText(World& world, const std::string& name, Transform* parent, Vec2 position, Vec2 size,
               const std::string& text, float fontSize, int order, Color color) {
  Text& label = MakeObject(world, name, parent, position, size, true).AddComponent<Text>();
  label.text = text;
  label.fontSize = fontSize;
  label.sortingOrder = order;
  label.color = color;
  return label;
}

Button& MakeButton(World& world, const std::string& name, Transform* parent, Vec2 position, Vec2 size,
                   const std::string& label, const std::string& sprite, int order) {
  Image& image = MakeImage(world, name, parent, position, size, sprite, Color::White(), order);
  Button& button = image.gameObject().AddComponent<Button>();
  // An empty label creates no Text child, as for icon buttons. Otherwise the font follows the
  // button's height: 0.6 high gives 0.6 * 0.45 = 0.27.
  if (!label.empty()) {
    Text& text = MakeText(world, name + "Label", &image.transform(), {0, 0}, size, label, size.y * 0.45f, order + 1,
                          Color::Hex(0x1d2a3a));
    text.bold = true;
  }
  return button;
}

// Black at 0.55 opacity dims what lies behind. It is centred on its parent, so it covers the
// screen only if that parent sits at the middle.
Image& MakeBlocker(World& world, const std::string& name, Transform* parent, int order) {
  return MakeImage(world, name, parent, {0, 0}, SCREEN_SIZE, "", Color::Hex(0x000000, 0.55f), order);
}

}  // namespace coil::widgets
