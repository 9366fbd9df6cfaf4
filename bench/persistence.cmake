kelvara_add_bench(persistence_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/PersistenceBench.cpp LIBS CommonUtils pugixml::pugixml)
