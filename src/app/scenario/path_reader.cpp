/*
 * Resolves a dotted path from a scenario to a JSON value. The prefix decides the source: a stored
 * setting, a named object in the world, or else a field of the full state dump. Object and dump
 * paths first build a JSON tree and then walk it with FindPath, so a path can name whatever the
 * tree contains. An empty optional means that the path leads nowhere, while a JSON null is a real
 * answer, such as a setting that is not stored.
 */
#include "app/scenario/path_reader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "app/scenario/game_probe.h"
#include "app/scenario/hazard_probe.h"
#include "engine/app/app.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/hit_test.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace coil::probe {

namespace {
constexpr std::string_view OBJECT_PREFIX = "object.";
constexpr std::string_view SETTING_PREFIX = "setting.";

// Only x and y are reported; z is dropped.
Json Pair(Vec3 v) { return Json::array({v.x, v.y}); }
Json Pair(Vec2 v) { return Json::array({v.x, v.y}); }
Json Rgba(Color c) { return Json::array({c.r, c.g, c.b, c.a}); }

// Fields depend on the concrete type: a graphic that is neither sprite, image nor text gets no
// "kind", just the common fields. The draw list comes from the caller so that it is built once per
// object.
Json Picture(const Graphic& graphic, const std::vector<Graphic*>& order) {
  // Matched by address, so the index is that of this very graphic: third in the list gives 2.
  auto drawn = std::find(order.begin(), order.end(), &graphic);
  Json picture = {{"color", Rgba(graphic.color)},
                  {"order", graphic.sortingOrder},
                  // Place among everything drawn this frame, 0 first (bottom); -1 when not drawn.
                  {"drawIndex", drawn == order.end() ? -1 : static_cast<int>(drawn - order.begin())}};
  if (auto* sprite = dynamic_cast<const SpriteRenderer*>(&graphic)) {
    picture["kind"] = "sprite";
    picture["sprite"] = sprite->sprite;
    picture["flipX"] = sprite->flipX;
    picture["flipY"] = sprite->flipY;
  } else if (auto* image = dynamic_cast<const Image*>(&graphic)) {
    picture["kind"] = "image";
    picture["sprite"] = image->sprite;
    picture["fillAmount"] = image->fillAmount;
  } else if (auto* text = dynamic_cast<const Text*>(&graphic)) {
    picture["kind"] = "text";
    picture["text"] = text->text;
  }
  picture["enabled"] = graphic.enabled();
  return picture;
}
}  // namespace

Json ObjectView(App& app, const std::string& name) {
  GameObject* object = app.world().FindObject(name, /*includeInactive=*/true);
  if (!object) return nullptr;
  const Transform& t = object->transform();
  Json view = {{"name", object->name()},
               {"shown", object->activeInHierarchy()},
               {"activeSelf", object->activeSelf()},
               {"tag", object->tag()},
               {"position", Pair(t.position())},
               {"localPosition", Pair(t.localPosition)},
               {"localScale", Pair(t.localScale)},
               {"size", Pair(t.size)},
               {"children", t.childCount()}};
  std::vector<Graphic*> order = DrawOrder(app.world());
  Json pictures = Json::array();
  for (Graphic* graphic : object->GetComponents<Graphic>()) pictures.push_back(Picture(*graphic, order));
  if (!pictures.empty()) {
    // Copied so that object.NAME.sprite works without going through "pictures". A picture field
    // with the same key as an object field would overwrite it, so the two sets of keys must stay
    // distinct.
    for (auto& [key, value] : pictures[0].items()) view[key] = value;
  }
  view["pictures"] = pictures;
  return view;
}

// The store is not asked for a value's type, so the kinds are tried in turn: integer, float, then
// text for whatever is left.
Json SettingValue(App& app, const std::string& key) {
  const SettingsStore& store = app.settings();
  if (!store.HasKey(key)) return nullptr;
  // A key read as the wrong kind gives the default; two defaults tell a stored value apart.
  if (store.GetInt(key, INT_MIN) != INT_MIN || store.GetInt(key, INT_MAX) != INT_MAX) return store.GetInt(key, 0);
  // NaN serves as the "not a float" default and has to be tested with isnan, since it never
  // compares equal, even to itself.
  float nan = std::numeric_limits<float>::quiet_NaN();
  if (float value = store.GetFloat(key, nan); !std::isnan(value)) return value;
  return store.GetString(key, "");
}

std::optional<Json> ReadPath(App& app, const std::string& path, std::size_t logLines) {
  if (path.starts_with(SETTING_PREFIX)) return SettingValue(app, path.substr(SETTING_PREFIX.size()));
  if (path.starts_with(OBJECT_PREFIX)) {
    // The longest name that an object has, so names with dots still read.
    std::string rest = path.substr(OBJECT_PREFIX.size());
    // Cuts one dotted part off the end at each turn. For "Panel.v2.shown" it tries that whole
    // name, then "Panel.v2", and if such an object exists reads its field "shown". Searching from
    // end - 1 steps past the dot found last time; without that the loop would find the same dot
    // again.
    for (std::size_t end = rest.size(); end != std::string::npos && end > 0; end = rest.rfind('.', end - 1)) {
      std::string name = rest.substr(0, end);
      if (!app.world().FindObject(name, true)) continue;
      Json view = ObjectView(app, name);
      if (end == rest.size()) return view;
      // The first name that matches is final: if its view lacks the field, the path leads nowhere
      // and shorter names are not tried.
      const Json* field = scenario::FindPath(view, rest.substr(end + 1));
      return field ? std::optional<Json>(*field) : std::nullopt;
    }
    return std::nullopt;
  }
  // A wait on the hazards reads them every frame: build that part alone, as the dump does.
  constexpr std::string_view HAZARDS = "hazards";
  // The dot in the prefix test keeps a longer word that merely begins with "hazards" out of this
  // branch. The part is wrapped under its own key so that the same full path works on either tree.
  Json state = path == HAZARDS || path.starts_with(std::string(HAZARDS) + ".")
                   ? Json{{std::string(HAZARDS), HazardState(app)}}
                   : DumpState(app, logLines);
  const Json* field = scenario::FindPath(state, path);
  return field ? std::optional<Json>(*field) : std::nullopt;
}

}  // namespace coil::probe
