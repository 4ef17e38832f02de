# Tests of what ships beside the program.

# The demo host in demo/ must be what tools/make_demo.py makes of
# tools/demo_host.txt; the generator has tests of its own. Both need python3
# and are reported as skipped without it.
find_package(Python3 COMPONENTS Interpreter QUIET)
set(KESTRAVO_DEMO_TESTS demo_host_up_to_date demo_generator)
if(Python3_Interpreter_FOUND)
  add_test(NAME demo_host_up_to_date
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/make_demo.py
            --check ${CMAKE_SOURCE_DIR}/demo)
  add_test(NAME demo_generator
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/test_make_demo.py)
else()
  foreach(test_name IN LISTS KESTRAVO_DEMO_TESTS)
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
