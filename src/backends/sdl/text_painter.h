#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "backends/sdl/view_mapping.h"
#include "engine/core/vec.h"
#include "engine/ui/text.h"

namespace coil {

class DebugLog;

// Text in DejaVu Sans: lines broken at '\n' and wrapped at spaces to the box, shrunk until
// they fit, centred vertically, aligned as asked. Rendered white once and tinted per draw.
class TextPainter {
 public:
  TextPainter(SDL_Renderer* renderer, std::filesystem::path fontDir) : renderer_(renderer), fontDir_(std::move(fontDir)) {}
  ~TextPainter();
  TextPainter(const TextPainter&) = delete;
  TextPainter& operator=(const TextPainter&) = delete;

  // `lineHeight` in pixels.
  void Draw(const std::string& text, const PixelRect& box, float lineHeight, Text::Align align, bool bold, Color color,
            DebugLog* log);

  static std::filesystem::path DefaultFontDir() { return COILRUSH_FONT_DIR; }

 private:
  static constexpr std::size_t MAX_LINES = 600;
  TTF_Font* Font(int pointSize, bool bold, DebugLog* log);
  SDL_Texture* Line(const std::string& line, int pointSize, bool bold, DebugLog* log);
  std::vector<std::string> Layout(TTF_Font* font, const std::string& text, float width, bool wrap) const;
  float Widest(TTF_Font* font, const std::vector<std::string>& lines) const;

  SDL_Renderer* renderer_;
  std::filesystem::path fontDir_;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
  std::map<std::tuple<std::string, int, bool>, SDL_Texture*> lines_;
  bool fontMissingLogged_ = false;
};

}  // namespace coil
