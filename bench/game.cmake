# The headless simulator's speed: matches and frames per second of whole offline and bot matches.
if(TARGET coilrush_headless_tools)
  add_executable(coilrush-sim-bench ${CMAKE_CURRENT_SOURCE_DIR}/sim/sim_bench.cpp)
  target_link_libraries(coilrush-sim-bench PRIVATE coilrush_headless_tools benchmark::benchmark)
endif()
