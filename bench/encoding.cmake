# Text conversion against glibc's iconv on the same bytes; the tests' single run takes the 1 MB inputs.
kelvara_add_bench(encoding_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/EncodingBench.cpp LIBS platform
                  ONCE_ARGS "--benchmark_filter=/1$")
