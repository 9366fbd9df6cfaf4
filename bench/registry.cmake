kelvara_add_bench(registry_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RegistryBench.cpp LIBS platform)
