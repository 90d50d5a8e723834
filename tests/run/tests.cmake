# The tests of run/, with the scripted fault point in place of the
# product's.
add_executable(run_tests
  ${PROJECT_SOURCE_DIR}/tests/run/batch_outputs_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/run/command_line_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/run/run_distribution_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/run/kept_read_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/run/manual_page_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/run/file_plan_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/run/organisms_table_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/run/particle_file_hash_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/run/particle_sample_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/run/reading_threads_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/run/settings_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/run/tables_test.cpp)
target_link_libraries(run_tests PRIVATE uvred_run uvred_test_files uvred_scripted_faults
                                        GTest::gtest_main)
gtest_discover_tests(run_tests)
