# The fuzz targets, one program per entry point, linked with libFuzzer from
# the layers' own libraries: the whole build of the fuzz preset is compiled
# with clang for libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# (CMakeLists.txt), so the code fuzzed is the code of the program, compiled
# from the same source lists. With the product's fault point, which lets
# every operating-system call go ahead.
foreach(target statement_fuzzer settings_fuzzer particle_fuzzer number_check_fuzzer
               line_scan_fuzzer)
  add_executable(${target} ${PROJECT_SOURCE_DIR}/fuzz/${target}.cpp)
  target_link_libraries(${target} PRIVATE uvred_run uvred_os_fault_point)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endforeach()
