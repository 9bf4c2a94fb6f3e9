find_package(GTest REQUIRED)

set(QFT_LSAN_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/tests/lsan.supp)
set(QFT_TSAN_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/tests/tsan.supp)

# Environment every test runs in: no display needed, sanitizers stop at the
# first report, and Qt's own known leaks are not ours to report.
set(QFT_TEST_ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen"
  "ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:verify_asan_link_order=0"
  "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
  "LSAN_OPTIONS=suppressions=${QFT_LSAN_SUPPRESSIONS}"
  "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${QFT_TSAN_SUPPRESSIONS}")

# qft_add_test(<name> SOURCES ... [LIBS ...] [QAPP] [TIMEOUT s] [ENV ...])
# Builds one GoogleTest binary and registers it with CTest. QAPP gives the
# binary a main() that creates a QApplication (offscreen) first.
function(qft_add_test name)
  cmake_parse_arguments(T "QAPP" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_QAPP)
    target_link_libraries(${name} PRIVATE qft_test_qapp_main)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "${QFT_TEST_ENVIRONMENT};${T_ENV}")
endfunction()
