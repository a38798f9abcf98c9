# The desktop front end: drawing through the software renderer, sounds, the picture of a match.
if(TARGET coilrush_sdl AND TARGET coilrush_headless_tools)
  coilrush_tests(sdl_tests sdl coilrush_sdl coilrush_headless_tools coilrush_game coilrush_headless)
  add_dependencies(sdl_tests coilrush)
  target_compile_definitions(sdl_tests PRIVATE COILRUSH_PATH="$<TARGET_FILE:coilrush>")

  # The real command line: a scenario's last frame to PNG, with no display.
  add_test(NAME shot.match_in_progress
    COMMAND coilrush-headless shot ${CMAKE_CURRENT_SOURCE_DIR}/sdl/scenarios/match_in_progress.scn
            --out ${CMAKE_CURRENT_BINARY_DIR}/match_in_progress.png)
  add_test(NAME shot.help COMMAND coilrush-headless shot --help)
  add_test(NAME coilrush.help COMMAND coilrush --help)
  # Its own defaults are the ones --help states.
  set_tests_properties(coilrush.help PROPERTIES
    PASS_REGULAR_EXPRESSION "bot match \\(the default here; --offline or --bot=false for an offline match\\)")
  # A stake the profile cannot pay is refused before any window opens, as the tools refuse it.
  add_test(NAME coilrush.bet_refused
    # The player's folders and server settings of this test's own, never the developer's.
    COMMAND ${CMAKE_COMMAND} -E env --unset=COILRUSH_SERVER --unset=COILRUSH_APP_KEY SDL_VIDEODRIVER=offscreen
            XDG_DATA_HOME=${CMAKE_CURRENT_BINARY_DIR}/bet_refused XDG_STATE_HOME=${CMAKE_CURRENT_BINARY_DIR}/bet_refused
            XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/bet_refused
            $<TARGET_FILE:coilrush> --bet 100 --mute --quiet --profile ${CMAKE_CURRENT_BINARY_DIR}/bet_refused/profile.db)
  set_tests_properties(coilrush.bet_refused PROPERTIES TIMEOUT 30
    PASS_REGULAR_EXPRESSION "a stake of 100 needs 100 coins and the profile has 0")
  # A match recorded by the simulator plays again in the window, event for event.
  add_test(NAME watch.record COMMAND coilrush-headless sim --board rattlesnake --players 2 --bot --matches 1 --seed 3
           --no-progress --record ${CMAKE_CURRENT_BINARY_DIR}/watch)
  set_tests_properties(watch.record PROPERTIES FIXTURES_SETUP watch_log)
  add_test(NAME watch.follows_the_log
    COMMAND ${CMAKE_COMMAND} -E env --unset=COILRUSH_SERVER --unset=COILRUSH_APP_KEY SDL_VIDEODRIVER=offscreen
            SDL_AUDIODRIVER=dummy XDG_DATA_HOME=${CMAKE_CURRENT_BINARY_DIR}/watch XDG_STATE_HOME=${CMAKE_CURRENT_BINARY_DIR}/watch
            XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/watch
            $<TARGET_FILE:coilrush> --watch ${CMAKE_CURRENT_BINARY_DIR}/watch/match-3.jsonl --watch-speed 64
            --quit-after 50 --mute --quiet --software --profile ${CMAKE_CURRENT_BINARY_DIR}/watch/profile.db)
  set_tests_properties(watch.follows_the_log PROPERTIES FIXTURES_REQUIRED watch_log TIMEOUT 120
    PASS_REGULAR_EXPRESSION "watch: the match followed its log to the end")

  # The ladder, snake and cobra pictures still match the layout tables.
  add_test(NAME art.layouts_current COMMAND coilrush-make-layout-art --check --out ${CMAKE_SOURCE_DIR}/assets)
  set_tests_properties(shot.match_in_progress PROPERTIES TIMEOUT 60 ENVIRONMENT "SDL_VIDEODRIVER=offscreen")
endif()
