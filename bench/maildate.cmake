# Refusing hostile date headers, side by side with GMime's date parser (used by this benchmark only;
# tools/setup.sh installs it).
pkg_check_modules(GMIME REQUIRED IMPORTED_TARGET gmime-3.0)
kelvara_add_bench(maildate_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MailDateBench.cpp LIBS CommonOLK PkgConfig::GMIME)
