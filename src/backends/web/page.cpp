/*
 * Reads facts about the page from the browser and hooks the audio context to the player's
 * gestures. Scripts return text in malloc'ed memory, which the C++ callers copy and free.
 */
#include "backends/web/page.h"

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>

extern "C" void coilrush_keep_sdl_helpers();  // web/library_coilrush.js

namespace coil::web {

EM_JS(char*, coilrush_page_parameter, (const char* name), {
  const value = new URLSearchParams(location.search).get(UTF8ToString(name));
  if (value === null) return 0;
  const size = lengthBytesUTF8(value) + 1;
  const out = _malloc(size);
  stringToUTF8(value, out, size);
  return out;
});

// Packs the answer into one string, such as "s 443 host", for ServerOfPage to take apart. An empty
// location.port means the scheme's default, and the brackets of a v6 address are removed.
EM_JS(char*, coilrush_page_server, (), {
  const port = location.port || (location.protocol === "https:" ? "443" : "80");
  const text = (location.protocol === "https:" ? "s " : "- ") + port + " " + location.hostname.split("[").join("").split("]").join("");
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});

EM_JS(void, coilrush_start_audio_at_first_gesture, (), {
  const resume = () => {
    const context = Module.SDL2 && Module.SDL2.audioContext;
    if (context && context.state === "suspended") context.resume();
    if (!context || context.state !== "suspended") {
      // resume() finishes later, so the state may still read suspended here; the listeners then
      // stay for the next gesture.
      for (const kind of ["pointerdown", "touchend", "keydown"]) document.removeEventListener(kind, resume, true);
    }
  };
  for (const kind of ["pointerdown", "touchend", "keydown"]) document.addEventListener(kind, resume, true);
});

std::optional<std::string> PageParameter(const std::string& name) {
  char* value = coilrush_page_parameter(name.c_str());
  // An absent parameter differs from an empty one: `?seed` alone gives an empty string.
  if (!value) return std::nullopt;
  std::string text = value;
  std::free(value);
  return text;
}

PageServer ServerOfPage() {
  char* text = coilrush_page_server();
  PageServer server;
  char secure = '-';
  unsigned port = 0;
  int taken = 0;
  // %n is not counted in the result, so 2 means both values were read. For "s 443 host" it sets
  // taken to 6, where the host begins. If the check fails, the defaults of PageServer stand.
  if (std::sscanf(text, "%c %u %n", &secure, &port, &taken) == 2 && port > 0 && port < 65536) {
    server.secure = secure == 's';
    server.port = static_cast<std::uint16_t>(port);
    server.host = text + taken;
  }
  std::free(text);
  return server;
}

void StartAudioAtFirstGesture() {
  coilrush_keep_sdl_helpers();
  coilrush_start_audio_at_first_gesture();
}

}  // namespace coil::web
