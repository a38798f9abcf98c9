# The simulator's seeded lines, frame-exact: one ctest per line of cases.txt compares a sim run
# with its stored fixture (README.md here says when and how to regenerate them).
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/cases.txt sim_cases REGEX "^[a-z]")
set(sim_regenerate_commands)
foreach(case IN LISTS sim_cases)
  string(FIND "${case}" " " name_end)
  string(SUBSTRING "${case}" 0 ${name_end} case_name)
  math(EXPR flags_start "${name_end} + 1")
  string(SUBSTRING "${case}" ${flags_start} -1 case_words)
  set(case_fixture ${CMAKE_CURRENT_LIST_DIR}/${case_name}.jsonl)
  add_test(NAME sim_same_lines.${case_name}
    COMMAND ${CMAKE_COMMAND} -DHEADLESS=$<TARGET_FILE:coilrush-headless> "-DFLAGS=${case_words}"
            -DFIXTURE=${case_fixture} -P ${CMAKE_CURRENT_LIST_DIR}/check_sim.cmake)
  set_tests_properties(sim_same_lines.${case_name} PROPERTIES TIMEOUT 240)
  list(APPEND sim_regenerate_commands
    COMMAND ${CMAKE_COMMAND} -DHEADLESS=$<TARGET_FILE:coilrush-headless> "-DFLAGS=${case_words}"
            -DFIXTURE=${case_fixture} -DREGENERATE=ON -P ${CMAKE_CURRENT_LIST_DIR}/check_sim.cmake)
endforeach()
add_custom_target(regenerate-sim-fixtures ${sim_regenerate_commands} DEPENDS coilrush-headless
  COMMENT "Rewriting the simulator fixtures in tests/sim_golden" VERBATIM)

# Threads play the same matches: --jobs 4 prints what --jobs 1 prints, match for match.
add_test(NAME sim_same_lines.jobs_4_as_1
  COMMAND ${CMAKE_COMMAND} -DHEADLESS=$<TARGET_FILE:coilrush-headless>
          "-DFLAGS=--board rainforest --players 4 --bot --matches 12 --seed 101 --powerups shield,swap"
          -DJOBS=4 -P ${CMAKE_CURRENT_LIST_DIR}/check_sim.cmake)
set_tests_properties(sim_same_lines.jobs_4_as_1 PROPERTIES TIMEOUT 240)
