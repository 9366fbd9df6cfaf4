# kelvara_add_test(NAME SOURCES a.cpp ... LIBS lib ... [LABELS l ...] [CONCURRENCY] [XVFB])
#
# One GoogleTest executable registered with CTest. Every test runs with the offscreen Qt platform
# and the data folder passed as a compile definition (never the working directory).
# CONCURRENCY tests are also collected into the target `concurrency_tests`, which the ThreadSanitizer
# build of tools/test.sh builds and runs. XVFB tests need a real X display: tools/test.sh starts Xvfb
# and they are skipped where none is available; they run one at a time. A test program whose every
# test was skipped exits 77, which CTest reports as skipped.
function(kelvara_add_test NAME)
  cmake_parse_arguments(T "CONCURRENCY;XVFB" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${NAME} ${T_SOURCES})
  target_link_libraries(${NAME} PRIVATE ${T_LIBS} kelvara_testsupport GTest::gtest GTest::gmock)
  target_compile_definitions(${NAME} PRIVATE
    KELVARA_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
    KELVARA_DATA_DIR="${KELVARA_DATA_DIR}")
  add_test(NAME ${NAME} COMMAND ${NAME})
  set_tests_properties(${NAME} PROPERTIES SKIP_RETURN_CODE 77)
  set(labels ${T_LABELS})
  set(env "QT_QPA_PLATFORM=offscreen")
  if(T_CONCURRENCY)
    list(APPEND labels concurrency)
    set_property(GLOBAL APPEND PROPERTY KELVARA_CONCURRENCY_TESTS ${NAME})
  endif()
  if(T_XVFB)
    list(APPEND labels xvfb)
    set(env "QT_QPA_PLATFORM=xcb")
    # libxkbcommon, which Qt's X11 platform loads, passes counted strings to strndup; AddressSanitizer's
    # strict string checks take that for an overflow.
    # They share one display: windows of two tests at once overlap in each other's screen grabs.
    set_tests_properties(${NAME} PROPERTIES RESOURCE_LOCK x_display
      ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::strict_string_checks=0")
  endif()
  set_tests_properties(${NAME} PROPERTIES ENVIRONMENT "${env}" LABELS "${labels}" TIMEOUT 600)
endfunction()

function(kelvara_finish_tests)
  get_property(conc GLOBAL PROPERTY KELVARA_CONCURRENCY_TESTS)
  add_custom_target(concurrency_tests)
  if(conc)
    add_dependencies(concurrency_tests ${conc})
  endif()
endfunction()
