# End-to-end tests: they run the built uvred in a temporary folder with piped
# standard input and compare every byte it writes.
add_executable(e2e_tests
  ${PROJECT_SOURCE_DIR}/tests/e2e/after_the_red_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/batch_outputs_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/batch_settings_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/batch_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/command_line_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/dialogue_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/distribution_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/documentation_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/fault_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/file_name_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/file_plan_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/input_safety_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/layouts_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/memory_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/parallel_read_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/particle_file_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/picture_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/reading_warnings_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/report_file_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/report_page_print_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/report_page_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/settings_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/terminal_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/results_file_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/study_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/e2e/whole_run_test.cpp)
target_link_libraries(e2e_tests PRIVATE uvred_test_runner GTest::gtest_main util)
# The README, docs/ and examples/ are what the documentation's tests compare with.
target_compile_definitions(e2e_tests PRIVATE UVRED_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
# Labelled, so that the same tests can run against another build of the
# program (UVRED_PROGRAM, see tests/support/run_uvred.h): ctest -L e2e.
gtest_discover_tests(e2e_tests PROPERTIES LABELS e2e)
