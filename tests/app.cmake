# The headless tools: flags and scenario parser unit tests, then every example scenario replayed
# by the real coilrush-headless, and a short simulator run.
if(TARGET coilrush_headless_tools)
  coilrush_tests(app_tests app coilrush_headless_tools)

  file(GLOB coilrush_scenarios CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/*.scn)
  foreach(script IN LISTS coilrush_scenarios)
    get_filename_component(scenario_name ${script} NAME_WE)
    add_test(NAME scenario.${scenario_name} COMMAND coilrush-headless run ${script})
    set_tests_properties(scenario.${scenario_name} PROPERTIES TIMEOUT 60)
  endforeach()
  # The scripts of the reference pictures still reach their screens.
  file(GLOB coilrush_pictures CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/pictures/*.scn)
  foreach(script IN LISTS coilrush_pictures)
    get_filename_component(picture_name ${script} NAME_WE)
    add_test(NAME picture.${picture_name} COMMAND coilrush-headless run ${script})
    set_tests_properties(picture.${picture_name} PROPERTIES TIMEOUT 60)
  endforeach()
  # Scripts that must fail, with the line number in the message.
  file(GLOB coilrush_bad_scenarios CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/bad/*.scn)
  foreach(script IN LISTS coilrush_bad_scenarios)
    get_filename_component(scenario_name ${script} NAME_WE)
    file(STRINGS ${script} expected_error REGEX "^# error: ")
    string(REGEX REPLACE "^# error: " "" expected_error "${expected_error}")
    add_test(NAME scenario_fails.${scenario_name} COMMAND coilrush-headless run ${script})
    set_tests_properties(scenario_fails.${scenario_name} PROPERTIES
      WILL_FAIL FALSE PASS_REGULAR_EXPRESSION "${expected_error}" TIMEOUT 60)
  endforeach()

  add_test(NAME sim.offline_smoke COMMAND coilrush-headless sim --matches 20 --players 4 --board classic --seed 1)
  add_test(NAME sim.bot_smoke COMMAND coilrush-headless sim --matches 10 --players 3 --board classic --bot --seed 5)
  # Bots using power-ups must never leave a match stuck; `sim --matches 1000` runs the same by hand.
  add_test(NAME sim.bot_powerups_soak COMMAND coilrush-headless sim --matches 40 --players 4 --board classic --bot
           --seed 1000 --no-match-lines --no-progress)
  # The same on each special board: no hazard flag left set, no turn left unpassed.
  foreach(board IN ITEMS cobra rattlesnake rainforest)
    add_test(NAME sim.${board}_soak COMMAND coilrush-headless sim --matches 20 --players 4 --board ${board} --bot
             --seed 100 --no-match-lines --no-progress)
    set_tests_properties(sim.${board}_soak PROPERTIES TIMEOUT 300)
  endforeach()
  # A match cut short by the turn bound is an error line and a failing exit status.
  add_test(NAME sim.stuck_match_fails COMMAND coilrush-headless sim --matches 2 --players 2 --max-turns 3)
  set_tests_properties(sim.stuck_match_fails PROPERTIES WILL_FAIL TRUE)
  add_test(NAME sim.stuck_match_is_reported COMMAND coilrush-headless sim --matches 1 --players 2 --max-turns 3)
  set_tests_properties(sim.stuck_match_is_reported PROPERTIES PASS_REGULAR_EXPRESSION "\"error\":\"no game over after 3 turns\"")
  # Online: phones of one room through an in-process server, compared after every turn.
  foreach(board IN ITEMS classic rattlesnake)
    add_test(NAME sim.online_${board} COMMAND coilrush-headless sim --online --phones 4 --board ${board} --matches 1
             --seed 3 --no-match-lines --no-progress)
    set_tests_properties(sim.online_${board} PROPERTIES TIMEOUT 300 PASS_REGULAR_EXPRESSION "\"errors\":0")
  endforeach()
  # A recorded online match's draws follow from the seed its room revealed.
  add_test(NAME sim.online_draw_log COMMAND coilrush-headless sim --online --phones 2 --matches 2 --seed 5
           --draw-log ${CMAKE_CURRENT_BINARY_DIR}/online_draws.jsonl --no-match-lines --no-progress)
  set_tests_properties(sim.online_draw_log PROPERTIES TIMEOUT 300 FIXTURES_SETUP online_draws)
  add_test(NAME verify.recorded_match COMMAND coilrush-headless verify ${CMAKE_CURRENT_BINARY_DIR}/online_draws.jsonl)
  set_tests_properties(verify.recorded_match PROPERTIES FIXTURES_REQUIRED online_draws
    PASS_REGULAR_EXPRESSION "verified: [0-9]+ draws in 2 rooms")
  # Every phone of a script records the match, and the two phones' logs are the same.
  add_test(NAME run.record_clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_CURRENT_BINARY_DIR}/run_record)
  add_test(NAME run.record_two_phones COMMAND coilrush-headless run ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/online_magnet.scn
           --record ${CMAKE_CURRENT_BINARY_DIR}/run_record)
  add_test(NAME run.record_logs_the_same COMMAND ${CMAKE_COMMAND} -E compare_files
           ${CMAKE_CURRENT_BINARY_DIR}/run_record/match-1-Ada.jsonl ${CMAKE_CURRENT_BINARY_DIR}/run_record/match-2-Bob.jsonl)
  add_test(NAME run.record_log_replays COMMAND coilrush-headless replay ${CMAKE_CURRENT_BINARY_DIR}/run_record/match-2-Bob.jsonl)
  set_tests_properties(run.record_clean PROPERTIES FIXTURES_SETUP run_record_clean)
  set_tests_properties(run.record_two_phones PROPERTIES TIMEOUT 60 FIXTURES_REQUIRED run_record_clean FIXTURES_SETUP run_record)
  set_tests_properties(run.record_logs_the_same run.record_log_replays PROPERTIES FIXTURES_REQUIRED run_record)
  add_test(NAME headless.help COMMAND coilrush-headless --help)
  # An analytics file summed up: counts per event, coins in and out.
  add_test(NAME headless.analytics_summary COMMAND coilrush-headless analytics ${CMAKE_CURRENT_SOURCE_DIR}/analytics/sample.jsonl)
  set_tests_properties(headless.analytics_summary PROPERTIES PASS_REGULAR_EXPRESSION
    "\"game_started:offline:players_2\":1.*\"resources\":{\"coins\":{\"in\":200.0,\"out\":100.0}}")
  foreach(command IN ITEMS sim run replay analytics verify)
    add_test(NAME headless.help_${command} COMMAND coilrush-headless ${command} --help)
  endforeach()
  set_tests_properties(sim.offline_smoke sim.bot_smoke sim.bot_powerups_soak PROPERTIES TIMEOUT 240)
  include(${CMAKE_CURRENT_SOURCE_DIR}/sim_golden/sim_golden.cmake)
endif()
