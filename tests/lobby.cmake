# The menu's lobby and private rooms: several phones' menus over a real coilrush-server on loopback.
if(TARGET coilrush_headless_tools)
  coilrush_server_tests(lobby_tests lobby coilrush_headless_tools coilrush_net)
endif()
