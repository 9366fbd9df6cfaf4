# The chart program under X: start-up beside the bare Qt program, and the idle window's CPU time.
kelvara_add_bench(kelvapp_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/KelvappBench.cpp
                  ${PROJECT_SOURCE_DIR}/src/programs/kelvapp/KelvappUnits.cpp
                  LIBS chart RedemptionGui Redemption shellGui shell KvrCommon UserComponents Common CommonUtils platform
                  XVFB)
# The prepared home of the program's tests.
target_include_directories(kelvapp_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/programs)
add_dependencies(kelvapp_bench kelvapp bare_chart_view)
target_compile_definitions(kelvapp_bench PRIVATE KELVAPP_PROGRAM="$<TARGET_FILE:kelvapp>"
                           BARE_PROGRAM="$<TARGET_FILE:bare_chart_view>"
                           KELVARA_PAGE="${PROJECT_SOURCE_DIR}/tests/data/chart/three-rows.html")
