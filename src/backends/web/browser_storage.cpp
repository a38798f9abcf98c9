/*
 * Moves bytes between the in-memory file system and localStorage, and makes random hex text.
 * localStorage holds strings, so files are stored there as base64. The scripts return either a
 * success flag or a malloc'ed C string, which the C++ side owns and frees after copying it.
 */
#include "backends/web/browser_storage.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>

namespace coil::web {

namespace {

struct FreeText {
  void operator()(char* text) const { std::free(text); }
};
using JsText = std::unique_ptr<char, FreeText>;

JsText ToText(char* text) { return JsText(text); }

}  // namespace

EM_JS(int, coilrush_restore_file, (const char* path, const char* key), {
  try {
    const kept = localStorage.getItem(UTF8ToString(key));
    if (kept === null) return 0;
    const text = atob(kept);
    // atob gives one character for each byte, with codes 0 to 255, so the copy below loses
    // nothing.
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    const file = UTF8ToString(path);
    const folder = file.substring(0, file.lastIndexOf("/"));
    // The in-memory file system starts without this folder after a reload, and writeFile does not
    // create it.
    if (folder) FS.mkdirTree(folder);
    FS.writeFile(file, bytes);
    return 1;
  } catch (error) {
    console.error("coilrush: cannot restore " + UTF8ToString(path) + ": " + error);
    return 0;
  }
});

EM_JS(int, coilrush_keep_file, (const char* path, const char* key), {
  try {
    const bytes = FS.readFile(UTF8ToString(path));
    let text = "";
    // apply passes each byte as an argument, and engines limit how many a call may take, hence the
    // slices: 70000 bytes go as 32768, 32768 and 4464.
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    localStorage.setItem(UTF8ToString(key), btoa(text));
    return 1;
  } catch (error) {
    console.error("coilrush: cannot keep " + UTF8ToString(path) + ": " + error);
    return 0;
  }
});

// When storage throws, the error is swallowed and the caller still gets `made`, though the next
// page load will not find it.
EM_JS(char*, coilrush_kept_text, (const char* key, const char* made), {
  let text = UTF8ToString(made);
  try {
    const kept = localStorage.getItem(UTF8ToString(key));
    if (kept !== null) {
      text = kept;
    } else {
      localStorage.setItem(UTF8ToString(key), text);
    }
  } catch (error) {
  }
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});

// padStart keeps two digits per byte (10 becomes "0a"), so the text is exactly twice `bytes` long.
EM_JS(char*, coilrush_random_hex, (int bytes), {
  const values = new Uint8Array(bytes);
  crypto.getRandomValues(values);
  const text = Array.from(values, v => v.toString(16).padStart(2, "0")).join("");
  const out = _malloc(text.length + 1);
  stringToUTF8(text, out, text.length + 1);
  return out;
});

bool KeptFile::Restore() const { return coilrush_restore_file(path_.c_str(), key_.c_str()) != 0; }
bool KeptFile::Keep() const { return coilrush_keep_file(path_.c_str(), key_.c_str()) != 0; }

// The temporary owner lives until the end of the return expression, so the text is copied before
// it is freed.
std::string KeptText(const std::string& key, const std::string& made) {
  return ToText(coilrush_kept_text(key.c_str(), made.c_str())).get();
}

std::string RandomHex(int bytes) { return ToText(coilrush_random_hex(bytes)).get(); }

}  // namespace coil::web
