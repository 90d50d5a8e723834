# The tests of base/.
add_executable(base_tests
  ${PROJECT_SOURCE_DIR}/tests/base/console_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/base/fatal_error_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/base/file_name_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/base/sha256_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/base/worker_threads_test.cpp)
target_link_libraries(base_tests PRIVATE uvred_base uvred_os_fault_point uvred_test_files GTest::gtest_main)
gtest_discover_tests(base_tests)
