#pragma once

#include <string>

#include "engine/core/vec.h"

namespace coil {

class Button;
class GameObject;
class Image;
class Text;
class Transform;
class World;

// Small makers of interface objects shared by the scenes' builders.
// Positions and sizes are in scene units, relative to the parent; `order` is the drawing order.
namespace widgets {

// An empty object with its rectangle, for other parts to be added to.
GameObject& MakeObject(World& world, const std::string& name, Transform* parent, Vec2 position, Vec2 size,
                       bool active = true);
// Adds an Image at the default interface drawing order.
Image& AddImage(GameObject& object, const std::string& sprite, Color color = Color::White());

// An object with an Image: `sprite` may be empty for a plain rectangle of `color`.
Image& MakeImage(World& world, const std::string& name, Transform* parent, Vec2 position, Vec2 size,
                 const std::string& sprite, Color color, int order, bool active = true);
Text& MakeText(World& world, const std::string& name, Transform* parent, Vec2 position, Vec2 size,
               const std::string& text, float fontSize, int order, Color color = Color::White());
// An image that takes taps with a Button, and a centred label "<name>Label" on it.
Button& MakeButton(World& world, const std::string& name, Transform* parent, Vec2 position, Vec2 size,
                   const std::string& label, const std::string& sprite, int order);
// A full-screen rectangle that takes the taps behind a pop-up.
Image& MakeBlocker(World& world, const std::string& name, Transform* parent, int order);

}  // namespace widgets
}  // namespace coil
