# End-to-end tests: they run the built uvred in a temporary folder with piped
# standard input and compare every byte it writes.
add_executable(e2e_tests
  ${CMAKE_CURRENT_LIST_DIR}/run_uvred.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogue_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/particle_file_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report_file_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/whole_run_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fault_test.cpp)
target_include_directories(e2e_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(e2e_tests PRIVATE UVRED_PATH="$<TARGET_FILE:uvred>")
add_dependencies(e2e_tests uvred)
if(UVRED_SANITIZE)
  target_compile_definitions(e2e_tests PRIVATE UVRED_SANITIZED)
endif()
target_link_libraries(e2e_tests PRIVATE GTest::gtest_main)
gtest_discover_tests(e2e_tests)
