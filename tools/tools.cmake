# Developer tools, built beside uvred but never part of the test run.
find_package(Threads REQUIRED)

# Renders every single-precision bit pattern through both real formatters
# and compares each with the C library's printf, the same reference that the
# formatter tests sample.
add_executable(check_formatters ${PROJECT_SOURCE_DIR}/tools/check_formatters.cpp)
target_include_directories(check_formatters PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
target_link_libraries(check_formatters PRIVATE uvred_output Threads::Threads)

# Writes realistic particle files for benchmarks and examples.
add_executable(generate_particles ${PROJECT_SOURCE_DIR}/tools/generate_particles.cpp)

# Prints the stored values of every realization (and every particle's
# surviving fraction) as bits, to compare the builds of two platforms.
add_executable(stored_values ${PROJECT_SOURCE_DIR}/tools/stored_values.cpp)
target_link_libraries(stored_values PRIVATE uvred_particles uvred_dose uvred_os_fault_point)

# Sets the conversion to float against the division it replaced on a seeded
# sample of a thousand million longer numbers.
add_executable(conversion_sample ${PROJECT_SOURCE_DIR}/tools/conversion_sample.cpp)
target_include_directories(conversion_sample PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
target_link_libraries(conversion_sample PRIVATE uvred_input Threads::Threads)
