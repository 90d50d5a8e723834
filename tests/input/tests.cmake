# The tests of input/.
add_executable(input_tests
  ${PROJECT_SOURCE_DIR}/tests/input/csv_fields_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/input/free_form_reader_integer_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/input/free_form_reader_real_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/input/free_form_reader_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/input/free_form_reader_text_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/input/line_source_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/input/nearest_float_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/input/number_shape_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/input/number_token_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/input/reader_diagnostics_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/input/solver_number_check_test.cpp)
target_link_libraries(input_tests PRIVATE uvred_input uvred_test_files uvred_os_fault_point
                                          GTest::gtest_main)
gtest_discover_tests(input_tests)
