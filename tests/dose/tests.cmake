# The dose evaluation: models, realization results, statistics, Student-t.
add_executable(dose_tests
  ${CMAKE_CURRENT_LIST_DIR}/dose_response_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/realization_result_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/statistics_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/student_t_test.cpp)
target_link_libraries(dose_tests PRIVATE uvred_dose uvred_os_fault_point GTest::gtest_main)
gtest_discover_tests(dose_tests)
