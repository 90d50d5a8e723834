# Run control: fatal errors, the console, the settings and the tables.
add_executable(run_tests
  ${CMAKE_CURRENT_LIST_DIR}/fatal_error_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/console_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_settings_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tables_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../support/scripted_faults.cpp)
target_include_directories(run_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../support)
target_link_libraries(run_tests PRIVATE uvred_run GTest::gtest_main)
gtest_discover_tests(run_tests)
