# The tests of dose/.
add_executable(dose_tests
  ${PROJECT_SOURCE_DIR}/tests/dose/bootstrap_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/dose/convergence_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/dose/dose_distribution_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/dose/dose_histogram_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/dose/dose_response_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/dose/dose_unit_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/dose/fractions_below_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/dose/rank_buckets_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/dose/ranks_on_threads_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/dose/realization_result_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/dose/red_bias_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/dose/statistics_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/dose/student_t_test.cpp)
target_link_libraries(dose_tests PRIVATE uvred_dose uvred_os_fault_point uvred_test_files GTest::gtest_main)
gtest_discover_tests(dose_tests)
