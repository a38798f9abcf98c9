# Online play: the wire protocol, coilrush-server (library and program) and the phone's room client.

find_path(COILRUSH_ASIO_INCLUDE_DIR asio.hpp REQUIRED)
find_path(COILRUSH_MSGPACK_INCLUDE_DIR msgpack.hpp REQUIRED)

# Frame codec shared by both sides; msgpack stays private to it.
add_library(coilrush_protocol STATIC ${CMAKE_SOURCE_DIR}/server/protocol/codec.cpp)
target_include_directories(coilrush_protocol PUBLIC ${CMAKE_SOURCE_DIR}/server ${CMAKE_SOURCE_DIR}/src)
target_include_directories(coilrush_protocol SYSTEM PRIVATE ${COILRUSH_MSGPACK_INCLUDE_DIR})
target_compile_definitions(coilrush_protocol PRIVATE MSGPACK_NO_BOOST)

# A room's seed, its commitment and the rule of its draws: the server draws by it, verify checks
# by it. SHA-256 from OpenSSL's libcrypto.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
coilrush_library(coilrush_draws DIRS server/draws DEPS OpenSSL::Crypto)
target_include_directories(coilrush_draws PUBLIC ${CMAKE_SOURCE_DIR}/server)

# The framed TCP stream that the server's sessions and the phone's connection share.
coilrush_library(coilrush_transport DIRS server/transport DEPS coilrush_protocol Threads::Threads)
target_include_directories(coilrush_transport PUBLIC ${CMAKE_SOURCE_DIR}/server)
target_include_directories(coilrush_transport SYSTEM PUBLIC ${COILRUSH_ASIO_INCLUDE_DIR})
target_compile_definitions(coilrush_transport PUBLIC ASIO_STANDALONE ASIO_NO_DEPRECATED)

# Rooms, matchmaking and the TCP front; the game embeds this on loopback. Documents live in
# SQLite, or in PostgreSQL (libpq) when several nodes share them; owners' secrets are hashed
# with libcrypto.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)
coilrush_library(coilrush_server_core DIRS server/core server/docs DEPS coilrush_transport coilrush_protocol coilrush_draws SQLite::SQLite3
  OpenSSL::Crypto PkgConfig::LIBPQ Threads::Threads)
target_include_directories(coilrush_server_core PUBLIC ${CMAKE_SOURCE_DIR}/server)
target_include_directories(coilrush_server_core SYSTEM PRIVATE ${COILRUSH_ASIO_INCLUDE_DIR})
target_compile_definitions(coilrush_server_core PRIVATE ASIO_STANDALONE ASIO_NO_DEPRECATED)

# Where this installation's PostgreSQL programs are (initdb, pg_ctl), for the throwaway clusters
# of the document tests and benchmark.
find_program(COILRUSH_PG_CONFIG pg_config)
set(COILRUSH_PG_BINDIR /usr/lib/postgresql/15/bin)
if(COILRUSH_PG_CONFIG)
  execute_process(COMMAND ${COILRUSH_PG_CONFIG} --bindir OUTPUT_VARIABLE COILRUSH_PG_BINDIR OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
# The web page and WebSocket phones on the room service's port: Boost.Beast on Boost.Asio, on a
# thread of its own; no header of the standalone asio may meet Boost's in one file.
find_path(COILRUSH_BEAST_INCLUDE_DIR boost/beast.hpp REQUIRED)
coilrush_library(coilrush_server_web DIRS server/web DEPS coilrush_server_core Threads::Threads)
target_include_directories(coilrush_server_web PUBLIC ${CMAKE_SOURCE_DIR}/server)
target_include_directories(coilrush_server_web SYSTEM PRIVATE ${COILRUSH_BEAST_INCLUDE_DIR})
target_compile_definitions(coilrush_server_web PRIVATE BOOST_BEAST_USE_STD_STRING_VIEW)

# The room directory of a cluster of nodes, in Redis; only the program links it, not the game.
find_package(PkgConfig REQUIRED)
pkg_check_modules(HIREDIS REQUIRED IMPORTED_TARGET hiredis)
coilrush_library(coilrush_server_cluster DIRS server/cluster DEPS coilrush_server_core PkgConfig::HIREDIS Threads::Threads)
target_include_directories(coilrush_server_cluster PUBLIC ${CMAKE_SOURCE_DIR}/server)

file(GLOB COILRUSH_SERVER_APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/server/app/*.cpp)
add_executable(coilrush-server ${CMAKE_SOURCE_DIR}/server/main.cpp ${COILRUSH_SERVER_APP_SOURCES})
target_link_libraries(coilrush-server PRIVATE coilrush_server_web coilrush_server_core coilrush_server_cluster CLI11::CLI11 nlohmann_json::nlohmann_json)

# The phone's client of coilrush-server, behind platform/multiplayer.h, its settings, and the
# server core the game hosts in-process when no server is configured.
coilrush_library(coilrush_net DIRS src/backends/net DEPS coilrush_engine coilrush_transport coilrush_protocol
  coilrush_server_core nlohmann_json::nlohmann_json Threads::Threads)
target_include_directories(coilrush_net SYSTEM PRIVATE ${COILRUSH_ASIO_INCLUDE_DIR})
target_compile_definitions(coilrush_net PRIVATE ASIO_STANDALONE ASIO_NO_DEPRECATED)
