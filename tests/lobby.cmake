# The menu's lobby and private rooms: several phones' menus over a real coilrush-server on loopback.
if(TARGET coilrush_headless_tools)
  coilrush_tests(lobby_tests lobby coilrush_headless_tools coilrush_net)
  if(TARGET lobby_tests)
    add_dependencies(lobby_tests coilrush-server)
    target_compile_definitions(lobby_tests PRIVATE COILRUSH_SERVER_PATH="$<TARGET_FILE:coilrush-server>")
  endif()
endif()
