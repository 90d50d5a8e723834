# The tests of output/.
add_executable(output_tests
  ${PROJECT_SOURCE_DIR}/tests/output/axis_ticks_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/output/batch_lines_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/output/console_lines_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/output/convergence_table_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/output/csv_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/output/distribution_table_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/output/dose_picture_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/output/field_formatter_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/output/figure_text_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/output/histogram_table_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/output/label_strip_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/output/page_table_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/output/report_page_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/output/residence_table_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/output/xml_text_test.cpp)
target_link_libraries(output_tests PRIVATE uvred_output uvred_test_files uvred_os_fault_point
                                           GTest::gtest_main)
gtest_discover_tests(output_tests)

# Those that need the scripted fault point in place of the product's.
add_executable(output_fault_tests ${PROJECT_SOURCE_DIR}/tests/output/output_file_test.cpp
                                  ${PROJECT_SOURCE_DIR}/tests/output/report_file_test.cpp
                                  ${PROJECT_SOURCE_DIR}/tests/output/summary_table_test.cpp)
target_link_libraries(output_fault_tests PRIVATE uvred_output uvred_test_files
                                                 uvred_scripted_faults GTest::gtest_main)
gtest_discover_tests(output_fault_tests)
