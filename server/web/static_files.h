#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace coil::server::web {

// The page's files under one folder, as the web front serves them.
class StaticFiles {
 public:
  // Throws std::runtime_error naming the folder when it is not a readable folder.
  explicit StaticFiles(const std::string& folder);

  struct File {
    std::filesystem::path path;  // what to send
    std::string_view contentType;
    bool gzip = false;       // `path` is the .gz beside the asked file: send with Content-Encoding
    bool hasGzip = false;    // the answer depends on Accept-Encoding
  };
  // The file a request target names, or nothing (not found, or a path that tries to leave the
  // folder). `acceptsGzip` lets a precompressed `X.gz` stand in for `X`.
  std::optional<File> Find(std::string_view target, bool acceptsGzip) const;

  const std::filesystem::path& Root() const { return root_; }

 private:
  std::optional<std::filesystem::path> Inside(const std::filesystem::path& relative) const;

  std::filesystem::path root_;  // canonical
};

// The served name of "/" and of nothing else.
inline constexpr std::string_view INDEX_FILE = "coilrush.html";

// The request path, decoded, without query; nothing for a path that is not plain: no "." or ".."
// segment, no empty segment, no hidden name, no NUL, backslash or control character.
std::optional<std::string> PlainPath(std::string_view target);
std::string_view ContentTypeOf(const std::filesystem::path& path);
// Whether an Accept-Encoding value takes gzip (by name or "*", with a weight above zero).
bool AcceptsGzip(std::string_view acceptEncoding);

}  // namespace coil::server::web
