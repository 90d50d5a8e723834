# The fault sweep: uvred_faulty is the program with a fault point that makes
# the k-th operating-system call fail, and the sweep runs a whole example
# with k = 1, 2, 3, ... until a run no longer meets the fault.
add_executable(uvred_faulty ${PROJECT_SOURCE_DIR}/src/main.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/counting_fault_point.cpp)
target_link_libraries(uvred_faulty PRIVATE uvred_run)

add_executable(fault_sweep_tests
  ${CMAKE_CURRENT_LIST_DIR}/fault_sweep_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../e2e/run_uvred.cpp)
target_include_directories(fault_sweep_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../e2e)
target_compile_definitions(fault_sweep_tests PRIVATE
  UVRED_PATH="$<TARGET_FILE:uvred>" UVRED_FAULTY_PATH="$<TARGET_FILE:uvred_faulty>")
add_dependencies(fault_sweep_tests uvred uvred_faulty)
target_link_libraries(fault_sweep_tests PRIVATE GTest::gtest_main)
gtest_discover_tests(fault_sweep_tests)

# The inputs on which the fuzz targets found faults.
add_executable(fuzz_finding_tests ${CMAKE_CURRENT_LIST_DIR}/fuzz_finding_test.cpp)
target_link_libraries(fuzz_finding_tests PRIVATE uvred_input uvred_os_fault_point GTest::gtest_main)
gtest_discover_tests(fuzz_finding_tests)
