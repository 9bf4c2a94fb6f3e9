# The access-control menu, the PIN operation dialogs and the reset-all-PINs
# key dialogs, each binary against the simulated device's PIN commands on a
# real pseudo-terminal, with dialogs driven under offscreen.
add_library(qft_accessctrl_menu_testing STATIC menu_test_support.cpp menu_test_support.h)
target_link_libraries(qft_accessctrl_menu_testing PUBLIC
  qft_access qft_serial_link_fixture qft_dialogdriver GTest::gtest)
target_include_directories(qft_accessctrl_menu_testing PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})

qft_add_test(test_accessctrl_menu
  SOURCES menu_test.cpp
  LIBS qft_accessctrl_menu_testing
  QAPP
  ENV "QFT_RC_DIR=${QFT_RC_DIR}")
add_dependencies(test_accessctrl_menu qft_rc)
qft_add_test(test_accessctrl_pin_dialogs
  SOURCES pin_dialogs_test.cpp
  LIBS qft_accessctrl_menu_testing Qt5::Test
  QAPP)
# Two rows wait for an unanswered read (three tries of a second each).
qft_add_test(test_accessctrl_key_dialogs
  SOURCES key_dialogs_test.cpp
  LIBS qft_accessctrl_menu_testing
  QAPP)
