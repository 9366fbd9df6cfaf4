kelvara_add_bench(utils_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/UtilsBench.cpp LIBS CommonOLK shell)
