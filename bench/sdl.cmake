# The cost of drawing a busy match frame with the software renderer, and the idle window's wake-ups.
if(TARGET coilrush_sdl AND TARGET coilrush_headless_tools)
  add_executable(bench_render ${CMAKE_CURRENT_SOURCE_DIR}/render/render_bench.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/render/idle_wakeups.cpp)
  target_link_libraries(bench_render PRIVATE coilrush_sdl coilrush_headless_tools coilrush_login_setup coilrush_game coilrush_headless benchmark::benchmark)
  target_compile_definitions(bench_render PRIVATE COILRUSH_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
