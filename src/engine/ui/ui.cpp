/*
 * Handles taps, typing, layout and text cutting for interface objects. DrawOrder lists the visible
 * graphics from back to front, and FindButtonAt walks that list backwards to find what a tap
 * reaches. It only finds the button; Press is a separate call that makes its own checks before
 * telling the listeners.
 */
#include <algorithm>
#include <cctype>

#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/hit_test.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"
#include "engine/world/game_object.h"
#include "engine/world/world.h"

namespace coil {

void Button::Press() {
  if (!interactable || !isActiveAndEnabled()) return;
  onClick.Invoke();
}

void InputField::SetTextFromUser(const std::string& typed) {
  if (!interactable || !isActiveAndEnabled()) return;
  std::string kept;
  for (char ch : typed) {
    auto c = static_cast<unsigned char>(ch);
    if (contentType == ContentType::IntegerNumber && !std::isdigit(c)) continue;
    if (contentType == ContentType::Alphanumeric && !std::isalnum(c)) continue;
    // Checked after the filters, so dropped characters use up none of the limit: with limit 3,
    // "1a2b34" in an integer field gives "123". The limit counts bytes.
    if (characterLimit > 0 && static_cast<int>(kept.size()) >= characterLimit) break;
    kept.push_back(ch);
  }
  text = kept;
  onValueChanged.Invoke(text);
  onEndEdit.Invoke(text);
}

void LayoutGroup::Rebuild() {
  std::vector<Transform*> items;
  for (Transform* child : transform().children()) {
    if (child->gameObject().activeSelf()) items.push_back(child);
  }
  if (items.empty()) return;
  int count = static_cast<int>(items.size());
  // A grid gets at least one column, as the divisions below need.
  int cols = direction == Direction::Horizontal ? count : direction == Direction::Vertical ? 1 : std::max(columns, 1);
  // Rounds up: 7 children in 3 columns take 3 rows.
  int rows = (count + cols - 1) / cols;
  // The first active child's size sets the cell for the whole group.
  Vec2 cell = items.front()->size;
  float stepX = cell.x + spacing;
  float stepY = cell.y + spacing;
  float width = cols * cell.x + (cols - 1) * spacing;
  float height = rows * cell.y + (rows - 1) * spacing;
  // Children go downwards from the first row. Three of height 1 with spacing 0.1 are 3.2 high in
  // all, so centred they sit at y 1.1, 0 and -1.1.
  Vec2 origin = centered ? Vec2{-width / 2 + cell.x / 2, height / 2 - cell.y / 2} : Vec2{cell.x / 2, -cell.y / 2};
  for (int i = 0; i < count; ++i) {
    int col = i % cols;
    int row = i / cols;
    items[i]->localPosition = {origin.x + col * stepX, origin.y - row * stepY, 0};
  }
}

Rect WorldRect(const Transform& transform) {
  Vec3 p = transform.position();
  Vec3 s = transform.lossyScale();
  // The absolute value keeps min below max when a negative scale mirrors the object.
  float hw = std::fabs(transform.size.x * s.x) / 2;
  float hh = std::fabs(transform.size.y * s.y) / 2;
  return {{p.x - hw, p.y - hh}, {p.x + hw, p.y + hh}};
}

namespace {
// An inactive object ends the walk here, which leaves out its descendants too.
void Collect(GameObject& object, std::vector<Graphic*>& out) {
  if (!object.activeSelf() || object.isDestroyed()) return;
  for (auto& c : object.components()) {
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled()) out.push_back(g);
  }
  for (Transform* child : object.transform().children()) Collect(child->gameObject(), out);
}
}  // namespace

std::vector<Graphic*> DrawOrder(World& world) {
  std::vector<Graphic*> out;
  for (GameObject* root : world.roots()) Collect(*root, out);
  // The sort must be stable: graphics with equal sortingOrder keep the hierarchy order Collect
  // gave them.
  std::stable_sort(out.begin(), out.end(), [](Graphic* a, Graphic* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

Button* FindButtonAt(World& world, Vec2 point) {
  auto order = DrawOrder(world);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Graphic* g = *it;
    if (!g->raycastTarget || !WorldRect(g->transform()).Contains(point)) continue;
    for (Transform* t = &g->transform(); t; t = t->parent()) {
      if (auto* button = t->gameObject().GetComponent<Button>(); button && button->enabled()) {
        // A button switched off as a component is passed over and the search goes on upwards, but
        // one that is not interactable swallows the tap.
        return button->interactable ? button : nullptr;
      }
    }
    return nullptr;
  }
  return nullptr;
}

}  // namespace coil

namespace coil {

std::string Ellipsize(std::string_view text, std::size_t maxCharacters) {
  if (maxCharacters == 0) return std::string(text);
  std::size_t characters = 0, keepBytes = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A character starts at every byte that is not a UTF-8 continuation byte.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // Remembers where the last allowed character starts, as "…" takes its place if the text proves
    // too long: "abcdef" cut to 4 gives "abc…".
    if (characters == maxCharacters - 1) keepBytes = i;
    if (++characters > maxCharacters) return std::string(text.substr(0, keepBytes)) + "\u2026";
  }
  return std::string(text);
}

}  // namespace coil
