# The game for the browser (emscripten): coilrush.html + .js + .wasm + .data (the art and the
# fonts). The C libraries come from Debian's source packages, built by web/build_deps.sh into
# COILRUSH_WEB_DEPS; the header-only ones (JSON, msgpack, CLI11) are Debian's own headers.
set(COILRUSH_WEB_DEPS "$ENV{HOME}/.cache/coilrush-web/prefix" CACHE PATH "web/build_deps.sh's install prefix")
set(COILRUSH_WEB_FONTS "/usr/share/fonts/truetype/dejavu" CACHE PATH "DejaVu fonts to pack (fonts-dejavu-core)")
if(NOT EXISTS "${COILRUSH_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "No browser libraries in ${COILRUSH_WEB_DEPS}: run web/build_deps.sh (./build.sh web does)")
endif()

# Only the chosen host headers: the whole of /usr/include would bring the host's C library.
set(host_include ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${host_include})
foreach(header nlohmann CLI msgpack msgpack.hpp)
  if(NOT EXISTS ${host_include}/${header})
    file(CREATE_LINK /usr/include/${header} ${host_include}/${header} SYMBOLIC)
  endif()
endforeach()

# libc++ 13 has <coroutine> only as <experimental/coroutine>; exceptions are caught as on the desktop.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/web/compat)
include_directories(SYSTEM ${host_include} ${COILRUSH_WEB_DEPS}/include ${COILRUSH_WEB_DEPS}/include/SDL2)
# By file: emcc takes -lSDL2 and the like for its own downloadable ports.
foreach(lib sqlite3 png16 z freetype SDL2 SDL2_image SDL2_ttf SDL2_mixer)
  set(web_${lib} ${COILRUSH_WEB_DEPS}/lib/lib${lib}.a)
endforeach()
add_compile_definitions(MSGPACK_NO_BOOST)

# The game's folders as the desktop lists them (cmake/game.cmake); its JSON is the header-only one.
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
coilrush_library(coilrush_engine DIRS src/engine src/platform DEPS ${web_sqlite3})
include(${CMAKE_SOURCE_DIR}/cmake/game.cmake)
coilrush_library(coilrush_local DIRS src/backends/local DEPS coilrush_engine coilrush_game ${web_png16} ${web_z})
coilrush_library(coilrush_synth DIRS src/tools/synth)
coilrush_library(coilrush_sdl DIRS src/backends/sdl DEPS coilrush_engine coilrush_synth
  ${web_SDL2_ttf} ${web_SDL2_image} ${web_SDL2_mixer} ${web_png16} ${web_z} ${web_freetype} ${web_SDL2})
target_compile_definitions(coilrush_sdl PUBLIC COILRUSH_ASSET_DIR="/assets" COILRUSH_FONT_DIR="/fonts" COILRUSH_WITH_SDL)

add_library(coilrush_protocol STATIC ${CMAKE_SOURCE_DIR}/server/protocol/codec.cpp)
target_include_directories(coilrush_protocol PUBLIC ${CMAKE_SOURCE_DIR}/server ${CMAKE_SOURCE_DIR}/src)
# The room client and the cloud database without their TCP transport (no asio, no threads).
add_library(coilrush_net_client STATIC
  ${CMAKE_SOURCE_DIR}/src/backends/net/room_client.cpp
  ${CMAKE_SOURCE_DIR}/src/backends/net/client_link.cpp
  ${CMAKE_SOURCE_DIR}/src/backends/net/time_answer.cpp
  ${CMAKE_SOURCE_DIR}/src/backends/net/cloud_database_client.cpp)
target_link_libraries(coilrush_net_client PUBLIC coilrush_engine coilrush_protocol)

# What window.coilrush.dump() reports: the scenario dump's probes.
file(GLOB coilrush_probe_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/scenario/*_probe.cpp)
add_library(coilrush_probes STATIC ${coilrush_probe_sources} ${CMAKE_SOURCE_DIR}/src/app/scenario/json_path.cpp)
target_include_directories(coilrush_probes PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(coilrush_probes PUBLIC coilrush_game)

coilrush_library(coilrush_web DIRS src/backends/web DEPS coilrush_engine coilrush_net_client coilrush_sdl coilrush_local)

add_executable(coilrush ${CMAKE_SOURCE_DIR}/src/app/coilrush_web_main.cpp)
set_target_properties(coilrush PROPERTIES SUFFIX ".html")
target_link_libraries(coilrush PRIVATE coilrush_web coilrush_probes coilrush_local coilrush_game coilrush_sdl coilrush_net_client)
set(web_shell ${CMAKE_SOURCE_DIR}/web/shell.html)
set_property(TARGET coilrush APPEND PROPERTY LINK_DEPENDS ${web_shell} ${CMAKE_SOURCE_DIR}/web/library_coilrush.js)
target_link_options(coilrush PRIVATE
  -sUSE_SDL=0 -sMINIFY_HTML=0 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,stringToUTF8,lengthBytesUTF8
  --js-library ${CMAKE_SOURCE_DIR}/web/library_coilrush.js
  -lwebsocket.js
  --shell-file ${web_shell}
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/assets/gen"
  "SHELL:--preload-file ${COILRUSH_WEB_FONTS}/DejaVuSans.ttf@/fonts/DejaVuSans.ttf"
  "SHELL:--preload-file ${COILRUSH_WEB_FONTS}/DejaVuSans-Bold.ttf@/fonts/DejaVuSans-Bold.ttf")
