# Load generator for coilrush-server: relayed calls per second, added latency, CPU and memory per room.
add_executable(coilrush-net-bench ${CMAKE_CURRENT_SOURCE_DIR}/net/relay_load.cpp ${CMAKE_CURRENT_SOURCE_DIR}/net/syscall_count.cpp)
target_include_directories(coilrush-net-bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/net)
target_link_libraries(coilrush-net-bench PRIVATE coilrush_net)
target_compile_definitions(coilrush-net-bench PRIVATE COILRUSH_SERVER_PATH="$<TARGET_FILE:coilrush-server>")
add_dependencies(coilrush-net-bench coilrush-server)
