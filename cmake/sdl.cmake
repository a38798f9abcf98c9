# The desktop front end: window, renderer, mixer, haptics (coilrush_sdl), and the sound synthesiser.
if(NOT COILRUSH_SDL)
  return()
endif()

pkg_check_modules(COILRUSH_SDL2 REQUIRED IMPORTED_TARGET sdl2 SDL2_image SDL2_ttf SDL2_mixer)

# Our own sounds, made from code; no SDL in it so tests and tools can use it alone.
coilrush_library(coilrush_synth DIRS src/tools/synth)

coilrush_library(coilrush_sdl DIRS src/backends/sdl DEPS coilrush_engine coilrush_synth PkgConfig::COILRUSH_SDL2)
target_compile_definitions(coilrush_sdl PUBLIC
  COILRUSH_ASSET_DIR="${CMAKE_SOURCE_DIR}/assets"
  COILRUSH_FONT_DIR="/usr/share/fonts/truetype/dejavu"
  COILRUSH_WITH_SDL)

# Writes the sounds as WAV files, to listen to them outside the game.
add_executable(coilrush-make-sounds ${CMAKE_SOURCE_DIR}/src/tools/make_sounds.cpp)
target_link_libraries(coilrush-make-sounds PRIVATE coilrush_synth CLI11::CLI11)

# Ladders, snakes and cobras drawn from the game's layout tables (needs the game library).
if(TARGET coilrush_game)
  add_executable(coilrush-make-layout-art ${CMAKE_SOURCE_DIR}/src/tools/make_layout_art.cpp ${CMAKE_SOURCE_DIR}/src/tools/layout_art.cpp)
  target_include_directories(coilrush-make-layout-art PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(coilrush-make-layout-art PRIVATE coilrush_game CLI11::CLI11)
endif()
