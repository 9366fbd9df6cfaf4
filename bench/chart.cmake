kelvara_add_bench(chart_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ChartBench.cpp LIBS chartGui)
# The bare Qt program the start-up benchmark compares the chart program with: Qt alone.
add_executable(bare_chart_view ${CMAKE_CURRENT_SOURCE_DIR}/BareChartView.cpp)
target_include_directories(bare_chart_view PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(bare_chart_view PRIVATE Qt6::Widgets)
# Outside bench/'s own folder: tools/bench.sh runs every program there as a benchmark.
set_target_properties(bare_chart_view PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/programs)
