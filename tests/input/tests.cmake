# The line source, the number tokens, the free-form reader, the readers'
# diagnostics, the plain records, the particle file read in parallel (the
# lines of its ranges, the prefix over them, the whole read against the read
# record by record) and the inputs on which the fuzz targets found faults.
add_executable(input_tests
  ${PROJECT_SOURCE_DIR}/tests/input/free_form_reader_integer_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/input/free_form_reader_real_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/input/free_form_reader_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/input/free_form_reader_text_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/input/fuzz_finding_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/input/line_source_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/input/number_token_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/input/parallel_reader_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/input/plain_record_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/input/range_layout_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/input/range_lines_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/input/reader_diagnostics_test.cpp)
target_link_libraries(input_tests PRIVATE uvred_input uvred_test_support uvred_os_fault_point
                                          GTest::gtest_main)
gtest_discover_tests(input_tests)

# Read failures, with the scripted fault point in place of the product's.
add_executable(input_fault_tests ${PROJECT_SOURCE_DIR}/tests/input/read_failure_test.cpp)
target_link_libraries(input_fault_tests PRIVATE uvred_input uvred_test_support
                                                uvred_scripted_faults GTest::gtest_main)
gtest_discover_tests(input_fault_tests)
