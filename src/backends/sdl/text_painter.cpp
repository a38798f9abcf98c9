/*
 * Lays out a text in a box and copies it there line by line. Draw picks a font size from the line
 * height, lets Layout break the text and Widest measure it, and repeats with smaller sizes until
 * the block fits or the attempts end. Fonts and white line textures are cached between calls, and
 * the colour is applied at each copy. The destructor needs both the renderer and SDL_ttf still
 * running.
 */
#include "backends/sdl/text_painter.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "backends/sdl/color_bytes.h"
#include "engine/log/debug_log.h"

namespace coil {

namespace {
// Turns a line height into a font size: 23.28 pixels / 1.164 gives size 20.
constexpr float EM_PER_LINE = 1.164f;  // DejaVu Sans: a line is this many ems tall
constexpr int MIN_POINT_SIZE = 6;
constexpr float OVERHANG = 1.6f;  // a single line may stand this much taller than its box

// Blank lines in the middle are kept, a final line break adds none, and empty text still gives one
// empty line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) out.push_back(line);
  if (out.empty()) out.push_back("");
  return out;
}
}  // namespace

TextPainter::~TextPainter() {
  for (auto& [key, texture] : lines_) SDL_DestroyTexture(texture);
  for (auto& [key, font] : fonts_) TTF_CloseFont(font);
}

// A failed open is not stored, so the next call tries the file again, but the error is logged at
// most once.
TTF_Font* TextPainter::Font(int pointSize, bool bold, DebugLog* log) {
  auto key = std::make_pair(pointSize, bold);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  auto path = fontDir_ / (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
  TTF_Font* font = TTF_OpenFont(path.string().c_str(), pointSize);
  if (!font) {
    if (log && !fontMissingLogged_) {
      log->LogError("Font " + path.string() + " could not be opened (install fonts-dejavu-core): " + TTF_GetError());
    }
    fontMissingLogged_ = true;
    return nullptr;
  }
  fonts_[key] = font;
  return font;
}

SDL_Texture* TextPainter::Line(const std::string& line, int pointSize, bool bold, DebugLog* log) {
  auto key = std::make_tuple(line, pointSize, bold);
  if (auto it = lines_.find(key); it != lines_.end()) return it->second;
  TTF_Font* font = Font(pointSize, bold, log);
  // An empty line has no texture; Draw skips it yet keeps its row.
  if (!font || line.empty()) return nullptr;
  // The whole cache goes at once. Draw copies each line before asking for the next, so it holds no
  // pointer across this purge.
  if (lines_.size() >= MAX_LINES) {
    for (auto& [k, texture] : lines_) SDL_DestroyTexture(texture);
    lines_.clear();
  }
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
  if (!surface) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  SDL_FreeSurface(surface);
  if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  lines_[key] = texture;
  return texture;
}

float TextPainter::Widest(TTF_Font* font, const std::vector<std::string>& lines) const {
  int widest = 0;
  for (const auto& line : lines) {
    int w = 0, h = 0;
    if (!line.empty() && TTF_SizeUTF8(font, line.c_str(), &w, &h) == 0) widest = std::max(widest, w);
  }
  return static_cast<float>(widest);
}

// Greedy wrapping: with a width of 100, words 40 wide and spaces of 5, two words make 85 and a
// third would make 130, so it starts a new line. Paragraphs that fit keep their spacing, while
// wrapped ones get single spaces between words.
std::vector<std::string> TextPainter::Layout(TTF_Font* font, const std::string& text, float width, bool wrap) const {
  std::vector<std::string> out;
  for (const std::string& paragraph : SplitLines(text)) {
    if (!wrap || Widest(font, {paragraph}) <= width) {
      out.push_back(paragraph);
      continue;
    }
    std::istringstream words(paragraph);
    std::string word, line;
    while (words >> word) {
      std::string candidate = line.empty() ? word : line + " " + word;
      // A word wider than the box still gets a line of its own; Draw then shrinks the text to fit
      // it.
      if (!line.empty() && Widest(font, {candidate}) > width) {
        out.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
    }
    out.push_back(line);
  }
  return out;
}

void TextPainter::Draw(const std::string& text, const PixelRect& box, float lineHeight, Text::Align align, bool bold,
                       Color color, DebugLog* log) {
  if (text.empty() || lineHeight < 1 || color.a <= 0) return;
  int pointSize = std::max(MIN_POINT_SIZE, static_cast<int>(std::lround(lineHeight / EM_PER_LINE)));
  std::vector<std::string> lines;
  TTF_Font* font = nullptr;
  // Wrap first where the box has room for more lines, then shrink until the block fits.
  for (int attempt = 0; attempt < 8; ++attempt) {
    font = Font(pointSize, bold, log);
    if (!font) return;
    float skip = static_cast<float>(TTF_FontLineSkip(font));
    // Decided anew at each size: a box 30 high does not wrap at a line skip of 20 (needs 36), but
    // does at 16 (needs 28.8).
    bool wrap = box.h >= 1.8f * skip;
    lines = Layout(font, text, box.w, wrap);
    float wide = Widest(font, lines);
    float tall = skip * static_cast<float>(lines.size());
    // The tighter of the two ratios wins. Height counts only for several lines, as a single one
    // may overhang its box.
    float fit = std::min(box.w > 0 && wide > box.w ? box.w / wide : 1.0f,
                         lines.size() > 1 && box.h > 0 && tall > box.h ? box.h / tall : 1.0f);
    if (fit >= 1.0f || pointSize <= MIN_POINT_SIZE) break;
    // Text 125 wide in a box of 100 fits at 0.8, so size 20 becomes 16. Cutting off the fraction
    // rounds towards the smaller size.
    pointSize = std::max(MIN_POINT_SIZE, static_cast<int>(pointSize * fit));
  }

  // Even the smallest point size can be too big in a tiny window: the lines are then drawn
  // scaled down so that they stay inside their box.
  float skip = static_cast<float>(TTF_FontLineSkip(font));
  float wide = Widest(font, lines);
  float tall = skip * static_cast<float>(lines.size());
  float shrink = box.w > 0 && wide > box.w ? box.w / wide : 1.0f;
  if (box.h > 0 && lines.size() > 1 && tall > box.h) shrink = std::min(shrink, box.h / tall);
  // In a box 10 high a single line may be 16 tall; one of 20 is scaled by 0.8.
  if (box.h > 0 && lines.size() == 1 && tall > box.h * OVERHANG) shrink = std::min(shrink, box.h * OVERHANG / tall);
  skip *= shrink;
  // A block taller than its box gets a top above it, so the excess spills equally at both ends.
  float top = box.y + (box.h - skip * static_cast<float>(lines.size())) / 2;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SDL_Texture* texture = Line(lines[i], pointSize, bold, log);
    if (!texture) continue;
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    float w = static_cast<float>(tw) * shrink, h = static_cast<float>(th) * shrink;
    float x = align == Text::Align::Left     ? box.x
              : align == Text::Align::Right ? box.x + box.w - w
                                             : box.x + (box.w - w) / 2;
    SDL_FRect dest{std::round(x), std::round(top + skip * static_cast<float>(i)), w, h};
    // Cached textures are shared by texts of different colours, so tint and alpha are set before
    // every copy; white glyphs multiplied by the colour give exactly that colour.
    SDL_SetTextureColorMod(texture, ColorByte(color.r), ColorByte(color.g), ColorByte(color.b));
    SDL_SetTextureAlphaMod(texture, ColorByte(color.a));
    SDL_RenderCopyF(renderer_, texture, nullptr, &dest);
  }
}

}  // namespace coil
