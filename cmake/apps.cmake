# The programs. Each needs the game library, which appears once the match code exists.
if(TARGET coilrush_game)
  # The shared match flags; coilrush and coilrush-headless both start matches from them.
  add_library(coilrush_match_flags STATIC ${CMAKE_SOURCE_DIR}/src/app/match_flags.cpp
    ${CMAKE_SOURCE_DIR}/src/app/online_lobby.cpp ${CMAKE_SOURCE_DIR}/src/app/match_log_file.cpp
    ${CMAKE_SOURCE_DIR}/src/app/match_watch.cpp ${CMAKE_SOURCE_DIR}/src/app/draw_log.cpp
    ${CMAKE_SOURCE_DIR}/src/app/match_files.cpp)
  target_include_directories(coilrush_match_flags PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(coilrush_match_flags PUBLIC coilrush_game coilrush_draws CLI11::CLI11)

  # Where the programs' phones go online: the client settings, or a server hosted in-process.
  add_library(coilrush_online_setup STATIC ${CMAKE_SOURCE_DIR}/src/app/online_setup.cpp)
  target_link_libraries(coilrush_online_setup PUBLIC coilrush_net coilrush_server_core CLI11::CLI11)
  # The social login, cloud save and internet clock of a desktop phone.
  add_library(coilrush_login_setup STATIC ${CMAKE_SOURCE_DIR}/src/app/login_setup.cpp)
  target_link_libraries(coilrush_login_setup PUBLIC coilrush_net coilrush_local coilrush_game CLI11::CLI11)

  # The headless tools (simulator, scenario runner) as a library so tests can drive them.
  file(GLOB coilrush_scenario_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/scenario/*.cpp)
  add_library(coilrush_headless_tools STATIC
    ${coilrush_scenario_sources}
    ${CMAKE_SOURCE_DIR}/src/app/headless_match.cpp
    ${CMAKE_SOURCE_DIR}/src/app/headless_login.cpp
    ${CMAKE_SOURCE_DIR}/src/app/headless_sim.cpp
    ${CMAKE_SOURCE_DIR}/src/app/headless_replay.cpp
    ${CMAKE_SOURCE_DIR}/src/app/headless_run.cpp
    ${CMAKE_SOURCE_DIR}/src/app/online_phones.cpp
    ${CMAKE_SOURCE_DIR}/src/app/lockstep_server.cpp
    ${CMAKE_SOURCE_DIR}/src/app/online_match.cpp
    ${CMAKE_SOURCE_DIR}/src/app/online_agreement.cpp
    ${CMAKE_SOURCE_DIR}/src/app/headless_online_sim.cpp
    ${CMAKE_SOURCE_DIR}/src/app/headless_analytics.cpp
    ${CMAKE_SOURCE_DIR}/src/app/headless_verify.cpp)
  target_link_libraries(coilrush_headless_tools PUBLIC
    coilrush_match_flags coilrush_online_setup coilrush_game coilrush_local coilrush_headless coilrush_net coilrush_draws CLI11::CLI11
    nlohmann_json::nlohmann_json Threads::Threads)

  # headless_shot*.cpp: the weak stub, and the renderer's `shot` once it exists.
  file(GLOB coilrush_shot_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/headless_shot*.cpp)
  add_executable(coilrush-headless ${CMAKE_SOURCE_DIR}/src/app/headless_main.cpp ${coilrush_shot_sources})
  target_link_libraries(coilrush-headless PRIVATE
    coilrush_headless_tools coilrush_game coilrush_headless CLI11::CLI11 nlohmann_json::nlohmann_json)
endif()

# The game in a window (the desktop front end), and the `shot` of coilrush-headless.
if(TARGET coilrush_game AND TARGET coilrush_sdl)
  add_executable(coilrush ${CMAKE_SOURCE_DIR}/src/app/coilrush_main.cpp)
  target_link_libraries(coilrush PRIVATE coilrush_match_flags coilrush_online_setup coilrush_login_setup coilrush_sdl coilrush_game coilrush_local CLI11::CLI11)
  target_link_libraries(coilrush-headless PRIVATE coilrush_sdl)
endif()
