kelvara_add_bench(chart_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ChartBench.cpp LIBS chartGui)
