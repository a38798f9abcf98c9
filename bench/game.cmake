# The headless simulator's speed: matches and frames per second of whole offline and bot matches.
if(TARGET coilrush_headless_tools)
  add_executable(coilrush-sim-bench ${CMAKE_CURRENT_SOURCE_DIR}/sim/sim_bench.cpp)
  target_link_libraries(coilrush-sim-bench PRIVATE coilrush_headless_tools benchmark::benchmark)
endif()
# Online matches per second in lockstep, and the server's CPU per match.
if(TARGET coilrush_headless_tools AND TARGET coilrush-server)
  add_executable(coilrush-online-bench ${CMAKE_CURRENT_SOURCE_DIR}/online/online_match_bench.cpp)
  target_include_directories(coilrush-online-bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/net)
  target_link_libraries(coilrush-online-bench PRIVATE coilrush_headless_tools)
  target_compile_definitions(coilrush-online-bench PRIVATE COILRUSH_SERVER_PATH="$<TARGET_FILE:coilrush-server>")
  add_dependencies(coilrush-online-bench coilrush-server)
endif()
