# The document service's writes, one at a time and in bursts.
add_executable(coilrush-docs-bench ${CMAKE_CURRENT_SOURCE_DIR}/docs/document_bench.cpp)
target_link_libraries(coilrush-docs-bench PRIVATE coilrush_server_core benchmark::benchmark)
target_include_directories(coilrush-docs-bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(coilrush-docs-bench PRIVATE COILRUSH_PG_BINDIR="${COILRUSH_PG_BINDIR}")
