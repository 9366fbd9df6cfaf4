kelvara_add_bench(tips_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/TipsTickerBench.cpp LIBS shellGui)
