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

# qft_add_test(<name> SOURCES ... [LIBS ...] [QAPP] [TIMEOUT s] [ENV ...]
#              [SHARDS n] [PROPERTIES ...])
# Builds one GoogleTest binary and registers it with CTest. QAPP gives the
# binary a main() that creates a QApplication (offscreen) first. SHARDS n
# registers n CTest tests <name>.shard<i>, each running a share of the cases
# through GoogleTest's own sharding, so that a binary whose cases mostly wait
# on simulated devices does not hold up the whole suite. PROPERTIES are set
# on every test of the binary; qft_test_names(<name> <var>) lists them.
function(qft_add_test name)
  cmake_parse_arguments(T "QAPP" "TIMEOUT;SHARDS" "SOURCES;LIBS;ENV;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_QAPP)
    target_link_libraries(${name} PRIVATE qft_test_qapp_main)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(tests)
  if(T_SHARDS AND T_SHARDS GREATER 1)
    math(EXPR last "${T_SHARDS} - 1")
    foreach(index RANGE ${last})
      add_test(NAME ${name}.shard${index} COMMAND ${name})
      set_tests_properties(${name}.shard${index} PROPERTIES
        ENVIRONMENT "${QFT_TEST_ENVIRONMENT};${T_ENV};GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${index}")
      list(APPEND tests ${name}.shard${index})
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${QFT_TEST_ENVIRONMENT};${T_ENV}")
    set(tests ${name})
  endif()
  set_tests_properties(${tests} PROPERTIES TIMEOUT ${T_TIMEOUT} ${T_PROPERTIES})
  set_property(GLOBAL PROPERTY QFT_TESTS_OF_${name} ${tests})
endfunction()

# qft_test_names(<binary> <var>): the CTest tests qft_add_test registered for
# the binary.
function(qft_test_names name var)
  get_property(tests GLOBAL PROPERTY QFT_TESTS_OF_${name})
  set(${var} ${tests} PARENT_SCOPE)
endfunction()
