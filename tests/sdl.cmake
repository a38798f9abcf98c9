# The desktop front end: drawing through the software renderer, sounds, the picture of a match.
if(TARGET coilrush_sdl AND TARGET coilrush_headless_tools)
  coilrush_tests(sdl_tests sdl coilrush_sdl coilrush_headless_tools coilrush_game coilrush_headless)

  # The real command line: a scenario's last frame to PNG, with no display.
  add_test(NAME shot.match_in_progress
    COMMAND coilrush-headless shot ${CMAKE_CURRENT_SOURCE_DIR}/sdl/scenarios/match_in_progress.scn
            --out ${CMAKE_CURRENT_BINARY_DIR}/match_in_progress.png)
  add_test(NAME shot.help COMMAND coilrush-headless shot --help)
  add_test(NAME coilrush.help COMMAND coilrush --help)
  # The ladder, snake and cobra pictures still match the layout tables.
  add_test(NAME art.layouts_current COMMAND coilrush-make-layout-art --check --out ${CMAKE_SOURCE_DIR}/assets)
  set_tests_properties(shot.match_in_progress PROPERTIES TIMEOUT 60 ENVIRONMENT "SDL_VIDEODRIVER=offscreen")
endif()
