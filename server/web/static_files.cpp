/*
 * Maps a request target to a file below one folder, together with its content type and gzip state.
 * Find sends the target through PlainPath, which judges it as text, and then through Inside, which
 * judges what the disk really holds once links are resolved. Both steps must pass before a path
 * comes back. The object keeps just its canonical root, and Find asks the disk afresh on each
 * call, so files added or removed later are noticed.
 */
#include "web/static_files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace coil::server::web {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 11> CONTENT_TYPES{{
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".wasm", "application/wasm"},
    {".data", "application/octet-stream"},
    {".png", "image/png"},
    {".svg", "image/svg+xml"},
    {".json", "application/json"},
    {".css", "text/css; charset=utf-8"},
    {".ico", "image/x-icon"},
    {".ogg", "audio/ogg"},
    {".wav", "audio/wav"},
}};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // tolower is undefined for negative values, so each char goes through unsigned char first.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool RegularFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

}  // namespace

StaticFiles::StaticFiles(const std::string& folder) {
  std::error_code ec;
  // Inside compares this path component by component with other canonical paths, so links and dots
  // must be resolved here as well.
  root_ = fs::canonical(folder, ec);
  if (ec || !fs::is_directory(root_, ec)) throw std::runtime_error("web folder " + folder + " is not a readable folder");
}

std::optional<std::string> PlainPath(std::string_view target) {
  // Cut before decoding, so an encoded question mark stays in the name: "/a%3Fb?x=1" gives "a?b".
  if (const size_t query = target.find_first_of("?#"); query != std::string_view::npos) target = target.substr(0, query);
  if (target.empty() || target.front() != '/') return std::nullopt;
  std::string decoded;
  for (size_t i = 0; i < target.size(); ++i) {
    char c = target[i];
    if (c == '%') {
      if (i + 2 >= target.size()) return std::nullopt;
      const int high = HexValue(target[i + 1]);
      const int low = HexValue(target[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      // Decoded once and checked afterwards: "%2e" is 2 * 16 + 14 = 46, a dot, which the segment
      // loop below then sees as one. "%2541" ends as the text "%41".
      c = static_cast<char>(high * 16 + low);
      i += 2;
    }
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '\\') return std::nullopt;
    decoded += c;
  }
  if (decoded == "/") return std::string(INDEX_FILE);
  std::string_view rest = std::string_view(decoded).substr(1);
  while (true) {
    const size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    // Covers "." and ".." as well as hidden files, and "//" or a trailing slash.
    if (segment.empty() || segment.front() == '.') return std::nullopt;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  // The leading slash must go: appending an absolute path to root_ would replace it.
  return decoded.substr(1);
}

std::string_view ContentTypeOf(const fs::path& path) {
  const std::string extension = path.extension().string();
  for (const auto& [ext, type] : CONTENT_TYPES) {
    if (SameNoCase(ext, extension)) return type;
  }
  return "application/octet-stream";
}

bool AcceptsGzip(std::string_view header) {
  bool byStar = false;
  while (!header.empty()) {
    const size_t comma = header.find(',');
    std::string_view item = header.substr(0, comma);
    header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
    std::string_view name = Trim(item.substr(0, item.find(';')));
    double weight = 1;
    if (const size_t q = item.find(";"); q != std::string_view::npos) {
      std::string_view param = Trim(item.substr(q + 1));
      if (param.size() > 2 && (param[0] == 'q' || param[0] == 'Q') && param[1] == '=') {
        param.remove_prefix(2);
        // from_chars leaves the value alone when it cannot parse, so a malformed weight counts as
        // zero, a refusal.
        weight = 0;
        std::from_chars(param.data(), param.data() + param.size(), weight);
      }
    }
    // A gzip entry decides at once, while "*" counts when none is found: "*;q=0, gzip" is true and
    // "gzip;q=0, *" is false.
    if (SameNoCase(name, "gzip") || SameNoCase(name, "x-gzip")) return weight > 0;
    if (name == "*") byStar = weight > 0;
  }
  return byStar;
}

std::optional<fs::path> StaticFiles::Inside(const fs::path& relative) const {
  std::error_code ec;
  const fs::path real = fs::canonical(root_ / relative, ec);
  if (ec) return std::nullopt;
  // A link inside the folder that points out of it serves nothing.
  const auto [end, _] = std::mismatch(root_.begin(), root_.end(), real.begin(), real.end());
  // Whole components are compared, so with the root /srv/web the path /srv/web2/a stops at "web"
  // and is refused, though its text starts alike.
  if (end != root_.end() || !RegularFile(real)) return std::nullopt;
  return real;
}

std::optional<StaticFiles::File> StaticFiles::Find(std::string_view target, bool acceptsGzip) const {
  const auto relative = PlainPath(target);
  if (!relative) return std::nullopt;
  const fs::path asked(*relative);
  const auto plain = Inside(asked);
  const auto packed = Inside(fs::path(*relative + ".gz"));
  File file;
  // Typed by the asked name, since the packed file's own extension would be .gz.
  file.contentType = ContentTypeOf(asked);
  file.hasGzip = packed.has_value();
  if (packed && acceptsGzip) {
    file.path = *packed;
    file.gzip = true;
  } else if (plain) {
    file.path = *plain;
  } else {
    return std::nullopt;
  }
  return file;
}

}  // namespace coil::server::web
