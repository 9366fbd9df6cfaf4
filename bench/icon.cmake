# Choosing an image from icon directories of every size the format allows.
kelvara_add_bench(icon_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/IconBench.cpp LIBS CommonOLK)
