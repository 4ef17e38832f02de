# SPDX-License-Identifier: MIT
# Tests of what ships beside the program.

# The demo host in demo/ must be what tools/make_demo.py makes of
# tools/demo_host.txt and show every screen, and the manual page and `kestravo --help` must name the
# same options and keys (skipped, exit status 77, without groff); the tools
# that check them have tests of their own. These tests need python3 and are
# reported as skipped without it.
find_package(Python3 COMPONENTS Interpreter QUIET)
set(KESTRAVO_PYTHON_TESTS demo_host_up_to_date demo_generator demo_host_shows_every_screen
    manual_agrees_with_help manual_check_rules json_and_report follow_export licence_lines)
if(Python3_Interpreter_FOUND)
  add_test(NAME demo_host_up_to_date
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/make_demo.py
            --check ${CMAKE_SOURCE_DIR}/demo)
  add_test(NAME demo_generator
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/test_make_demo.py)
  # Runs the program on a copy of the demo host (skipped, exit status 77, when
  # the program writes no transcript).
  add_test(NAME demo_host_shows_every_screen
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/test_demo_screens.py
            $<TARGET_FILE:kestravo>)
  set_tests_properties(demo_host_shows_every_screen PROPERTIES SKIP_RETURN_CODE 77)
  add_test(NAME manual_agrees_with_help
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/check_manual.py
            $<TARGET_FILE:kestravo> ${CMAKE_SOURCE_DIR}/docs/kestravo.1)
  set_tests_properties(manual_agrees_with_help PROPERTIES SKIP_RETURN_CODE 77)
  add_test(NAME manual_check_rules
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/test_check_manual.py)
  # --json and --report on the demo host and on hosts the test makes,
  # against the schema, the screens and the checked-in report.
  add_test(NAME json_and_report
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/test_export.py
            $<TARGET_FILE:kestravo>)
  # --json-lines --follow on a host whose log grows, is renamed and is
  # written anew while it runs.
  add_test(NAME follow_export
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/test_follow.py
            $<TARGET_FILE:kestravo>)
  # Every source file names its licence at the top.
  add_test(NAME licence_lines
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/check_licence_lines.py
            ${CMAKE_SOURCE_DIR})
else()
  foreach(test_name IN LISTS KESTRAVO_PYTHON_TESTS)
    add_test(NAME ${test_name} COMMAND ${CMAKE_COMMAND} -E echo "python3 not found")
    set_tests_properties(${test_name} PROPERTIES SKIP_REGULAR_EXPRESSION "python3 not found")
  endforeach()
endif()

# The manual page must format without a single warning (groff prints them on
# standard error; -z drops the output itself).
find_program(KESTRAVO_GROFF groff)
if(KESTRAVO_GROFF)
  add_test(NAME manual_page_formats_cleanly
    COMMAND ${KESTRAVO_GROFF} -ww -z -man ${CMAKE_SOURCE_DIR}/docs/kestravo.1)
  set_tests_properties(manual_page_formats_cleanly PROPERTIES FAIL_REGULAR_EXPRESSION ".")
else()
  add_test(NAME manual_page_formats_cleanly COMMAND ${CMAKE_COMMAND} -E echo "groff not found")
  set_tests_properties(manual_page_formats_cleanly
    PROPERTIES SKIP_REGULAR_EXPRESSION "groff not found")
endif()
