# The logger against spdlog's basic file sink (spdlog is used by this benchmark only).
find_package(spdlog REQUIRED)
kelvara_add_bench(logging_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LoggingBench.cpp LIBS Common spdlog::spdlog)
