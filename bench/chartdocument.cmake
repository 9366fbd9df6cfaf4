kelvara_add_bench(chart_document_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChartDocumentBench.cpp LIBS KvrCommon pugixml::pugixml)
target_include_directories(chart_document_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
