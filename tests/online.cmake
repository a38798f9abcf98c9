# Several phones (Apps) in one process over a real coilrush-server on loopback.
if(TARGET coilrush_headless_tools)
  coilrush_server_tests(online_tests online coilrush_headless_tools coilrush_net)
endif()
