# The desktop front end: drawing through the software renderer, sounds, input mapping.
if(TARGET coilrush_sdl)
  coilrush_tests(sdl_tests sdl coilrush_sdl coilrush_headless)
endif()
