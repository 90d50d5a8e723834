# The field formatter and the report file.
add_executable(output_tests
  ${CMAKE_CURRENT_LIST_DIR}/field_formatter_test.cpp
)
target_include_directories(output_tests PRIVATE ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(output_tests PRIVATE uvred_output uvred_os_fault_point GTest::gtest_main)
gtest_discover_tests(output_tests)
