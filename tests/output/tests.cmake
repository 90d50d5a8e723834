# The field formatter, the dialogue's console lines and the report file.
add_executable(output_tests
  ${PROJECT_SOURCE_DIR}/tests/output/console_lines_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/output/field_formatter_test.cpp)
target_link_libraries(output_tests PRIVATE uvred_output uvred_test_support uvred_os_fault_point
                                           GTest::gtest_main)
gtest_discover_tests(output_tests)

# The report file, with the scripted fault point in place of the product's.
add_executable(output_fault_tests ${PROJECT_SOURCE_DIR}/tests/output/report_file_test.cpp)
target_link_libraries(output_fault_tests PRIVATE uvred_output uvred_test_support
                                                 uvred_scripted_faults GTest::gtest_main)
gtest_discover_tests(output_fault_tests)
