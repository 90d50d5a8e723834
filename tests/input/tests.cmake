# The line source, the number tokens and the free-form reader.
add_executable(input_tests
  ${CMAKE_CURRENT_LIST_DIR}/line_source_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/number_token_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/free_form_reader_test.cpp
)
target_link_libraries(input_tests PRIVATE uvred_input uvred_os_fault_point GTest::gtest_main)
gtest_discover_tests(input_tests)

# Read failures, with the scripted fault point in place of the product's.
add_executable(input_fault_tests
  ${CMAKE_CURRENT_LIST_DIR}/read_failure_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../support/scripted_faults.cpp
)
target_include_directories(input_fault_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../support)
target_link_libraries(input_fault_tests PRIVATE uvred_input GTest::gtest_main)
gtest_discover_tests(input_fault_tests)
