# Room logic with fake participants, and online suites against the real coilrush-server binary.
coilrush_tests(server_tests server coilrush_server_core)

coilrush_server_tests(net_tests net coilrush_net coilrush_server_core coilrush_server_cluster)

# The room logic's fuzz harness, replayed on its seeds and on seeded random scripts; fuzz/run.sh
# runs the same harness under libFuzzer.
add_executable(room_fuzz_replay ${CMAKE_SOURCE_DIR}/fuzz/room_service_fuzz.cpp ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
target_link_libraries(room_fuzz_replay PRIVATE coilrush_server_core)
add_test(NAME room_fuzz_replay COMMAND room_fuzz_replay --random 20000 --seed 1 ${CMAKE_SOURCE_DIR}/fuzz/room_seeds)

coilrush_tests(transport_tests transport coilrush_transport)

# The cloud record through the real document service of coilrush-server.
coilrush_server_tests(login_tests login coilrush_game coilrush_headless coilrush_local coilrush_net coilrush_server_core)

# coilrush-server --web: the page's files, the clock and WebSocket phones, against the binary.
coilrush_server_tests(web_tests web coilrush_net coilrush_server_core)

# The document suites run over SQLite and over a throwaway PostgreSQL cluster.
foreach(suite net_tests login_tests)
  if(TARGET ${suite})
    target_compile_definitions(${suite} PRIVATE COILRUSH_PG_BINDIR="${COILRUSH_PG_BINDIR}")
  endif()
endforeach()
