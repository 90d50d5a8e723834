# The plain records, the particle file read in parallel (the lines of its
# ranges, the prefix over them, the whole read against the read record by
# record) and the inputs on which the fuzz targets found faults.
add_executable(particles_tests
  ${PROJECT_SOURCE_DIR}/tests/particles/column_reader_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/particles/fuzz_finding_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/particles/parallel_reader_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/particles/plain_record_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/particles/range_layout_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/particles/range_lines_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/particles/suspicious_split_test.cpp)
target_link_libraries(particles_tests PRIVATE uvred_particles uvred_test_files
                                              uvred_os_fault_point GTest::gtest_main)
gtest_discover_tests(particles_tests)

# Read failures, with the scripted fault point in place of the product's.
add_executable(particles_fault_tests ${PROJECT_SOURCE_DIR}/tests/particles/read_failure_test.cpp)
target_link_libraries(particles_fault_tests PRIVATE uvred_particles uvred_test_files
                                                    uvred_scripted_faults GTest::gtest_main)
gtest_discover_tests(particles_fault_tests)
