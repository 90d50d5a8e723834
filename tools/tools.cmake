# Developer tools, built beside uvred but never part of the test run.
find_package(Threads REQUIRED)

if(EXISTS ${CMAKE_SOURCE_DIR}/tools/check_formatters.cpp)
  # Renders every single-precision bit pattern through both real formatters
  # and compares each with the C library's printf.
  add_executable(check_formatters ${CMAKE_SOURCE_DIR}/tools/check_formatters.cpp)
  target_link_libraries(check_formatters PRIVATE uvred_output Threads::Threads)
endif()

if(EXISTS ${CMAKE_SOURCE_DIR}/tools/generate_particles.cpp)
  # Writes realistic particle files for benchmarks and examples.
  add_executable(generate_particles ${CMAKE_SOURCE_DIR}/tools/generate_particles.cpp)
endif()
