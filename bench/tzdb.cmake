kelvara_add_bench(tzdb_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/TZDBBench.cpp LIBS kelvapp-addin)
# The zic helper of the tests (header-only).
target_include_directories(tzdb_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
