# Refusing hostile date headers, side by side with GMime's date parser.
kelvara_add_bench(maildate_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MailDateBench.cpp LIBS CommonOLK PkgConfig::GMIME)
