# Room logic with fake participants, and online suites against the real coilrush-server binary.
coilrush_tests(server_tests server coilrush_server_core)

coilrush_tests(net_tests net coilrush_net coilrush_server_core)
if(TARGET net_tests)
  add_dependencies(net_tests coilrush-server)
  target_compile_definitions(net_tests PRIVATE COILRUSH_SERVER_PATH="$<TARGET_FILE:coilrush-server>")
endif()
