# Several phones (Apps) in one process over a real coilrush-server on loopback.
if(TARGET coilrush_headless_tools)
  coilrush_tests(online_tests online coilrush_headless_tools coilrush_net)
  if(TARGET online_tests)
    add_dependencies(online_tests coilrush-server)
    target_compile_definitions(online_tests PRIVATE COILRUSH_SERVER_PATH="$<TARGET_FILE:coilrush-server>")
  endif()
endif()
