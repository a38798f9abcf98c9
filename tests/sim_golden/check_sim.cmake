# Runs `coilrush-headless sim` and compares its lines with a stored fixture, or with a second
# run on more threads. The summary's wall-clock figures are dropped: they differ every run.
#   -DHEADLESS=path "-DFLAGS=--board classic ..." -DFIXTURE=file       compare with the fixture
#   -DHEADLESS=path -DFLAGS=... -DFIXTURE=file -DREGENERATE=ON          rewrite the fixture
#   -DHEADLESS=path -DFLAGS=... -DJOBS=4                                --jobs 4 against --jobs 1
cmake_minimum_required(VERSION 3.25)

separate_arguments(flags UNIX_COMMAND "${FLAGS}")

function(run_sim out_var)
  execute_process(COMMAND ${HEADLESS} sim ${flags} --no-progress ${ARGN}
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "sim ${FLAGS} ${ARGN} failed (${status}):\n${errors}\n${output}")
  endif()
  string(REGEX REPLACE ",\"wallSeconds\":[^\n]*}" "}" output "${output}")
  set(${out_var} "${output}" PARENT_SCOPE)
endfunction()

if(DEFINED JOBS)
  run_sim(one --jobs 1)
  run_sim(many --jobs ${JOBS})
  if(NOT one STREQUAL many)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/sim_jobs_1.jsonl "${one}")
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/sim_jobs_${JOBS}.jsonl "${many}")
    message(FATAL_ERROR "sim --jobs ${JOBS} printed other lines than --jobs 1; both are in ${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  return()
endif()

run_sim(actual)
if(REGENERATE)
  file(WRITE ${FIXTURE} "${actual}")
  message(STATUS "wrote ${FIXTURE}")
  return()
endif()
file(READ ${FIXTURE} expected)
if(NOT actual STREQUAL expected)
  get_filename_component(name ${FIXTURE} NAME)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name} "${actual}")
  message(FATAL_ERROR "sim ${FLAGS} no longer prints ${FIXTURE}; this run's lines are in "
                      "${CMAKE_CURRENT_BINARY_DIR}/${name} (diff them). If the rules changed on purpose, "
                      "regenerate: cmake --build <build> --target regenerate-sim-fixtures")
endif()
