# Text conversion against glibc's iconv on the same bytes.
kelvara_add_bench(encoding_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/EncodingBench.cpp LIBS platform)
