# The fault sweeps: uvred_faulty is the program with a fault point that
# makes the k-th operating-system call fail, and each sweep runs a whole
# example (the dialogue's, a batch's) with k = 1, 2, 3, ... until a run no
# longer meets the fault.
add_executable(uvred_faulty ${PROJECT_SOURCE_DIR}/src/main.cpp
                            ${PROJECT_SOURCE_DIR}/tests/faults/counting_fault_point.cpp)
target_link_libraries(uvred_faulty PRIVATE uvred_run)

add_executable(fault_sweep_tests ${PROJECT_SOURCE_DIR}/tests/faults/batch_fault_sweep_test.cpp
                                 ${PROJECT_SOURCE_DIR}/tests/faults/changed_file_test.cpp
                                 ${PROJECT_SOURCE_DIR}/tests/faults/distribution_fault_sweep_test.cpp
                                 ${PROJECT_SOURCE_DIR}/tests/faults/fault_sweep_test.cpp
                                 ${PROJECT_SOURCE_DIR}/tests/faults/signal_sweep_test.cpp)
target_compile_definitions(fault_sweep_tests PRIVATE
  UVRED_FAULTY_PATH="$<TARGET_FILE:uvred_faulty>")
add_dependencies(fault_sweep_tests uvred_faulty)
target_link_libraries(fault_sweep_tests PRIVATE uvred_test_runner GTest::gtest_main)
gtest_discover_tests(fault_sweep_tests)
