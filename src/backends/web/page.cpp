#include "backends/web/page.h"

#include <emscripten.h>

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

EM_JS(char*, coilrush_page_server_url, (), {
  const url = (location.protocol === "https:" ? "wss://" : "ws://") + location.host + "/ws";
  const size = lengthBytesUTF8(url) + 1;
  const out = _malloc(size);
  stringToUTF8(url, out, size);
  return out;
});

EM_JS(void, coilrush_start_audio_at_first_gesture, (), {
  const resume = () => {
    const context = Module.SDL2 && Module.SDL2.audioContext;
    if (context && context.state === "suspended") context.resume();
    if (!context || context.state !== "suspended") {
      for (const kind of ["pointerdown", "touchend", "keydown"]) document.removeEventListener(kind, resume, true);
    }
  };
  for (const kind of ["pointerdown", "touchend", "keydown"]) document.addEventListener(kind, resume, true);
});

std::optional<std::string> PageParameter(const std::string& name) {
  char* value = coilrush_page_parameter(name.c_str());
  if (!value) return std::nullopt;
  std::string text = value;
  std::free(value);
  return text;
}

std::string PageServerUrl() {
  char* url = coilrush_page_server_url();
  std::string text = url;
  std::free(url);
  return text;
}

void StartAudioAtFirstGesture() {
  coilrush_keep_sdl_helpers();
  coilrush_start_audio_at_first_gesture();
}

}  // namespace coil::web
