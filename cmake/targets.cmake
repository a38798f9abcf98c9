# Libraries, one per layer of the architecture, and the programs.
coilrush_library(coilrush_engine DIRS src/engine src/platform DEPS SQLite::SQLite3 Threads::Threads)
# Fragments owned by each subsystem; each adds its own libraries and programs.
include(${CMAKE_SOURCE_DIR}/cmake/net.cmake OPTIONAL)
include(${CMAKE_SOURCE_DIR}/cmake/game.cmake OPTIONAL)
include(${CMAKE_SOURCE_DIR}/cmake/local.cmake OPTIONAL)
include(${CMAKE_SOURCE_DIR}/cmake/sdl.cmake OPTIONAL)
include(${CMAKE_SOURCE_DIR}/cmake/apps.cmake OPTIONAL)
coilrush_library(coilrush_headless DIRS src/backends/headless DEPS coilrush_engine)
