# The tests of particles/, with the inputs on which the fuzz targets found
# faults.
add_executable(particles_tests
  ${PROJECT_SOURCE_DIR}/tests/particles/column_line_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/particles/column_reader_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/particles/fuzz_finding_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/particles/parallel/parallel_reader_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/particles/parallel/range_lines_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/particles/parallel/range_place_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/particles/parallel/range_prefix_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/particles/parallel/read_schedule_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/particles/plain_line_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/particles/plain_record_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/particles/suspicious_split_test.cpp)
target_link_libraries(particles_tests PRIVATE uvred_particles uvred_test_files
                                              uvred_os_fault_point GTest::gtest_main)
gtest_discover_tests(particles_tests)

# Those that need the scripted fault point in place of the product's.
add_executable(particles_fault_tests ${PROJECT_SOURCE_DIR}/tests/particles/read_failure_test.cpp)
target_link_libraries(particles_fault_tests PRIVATE uvred_particles uvred_test_files
                                                    uvred_scripted_faults GTest::gtest_main)
gtest_discover_tests(particles_fault_tests)
