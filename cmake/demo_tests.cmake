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
