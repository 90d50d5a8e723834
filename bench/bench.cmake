# Benchmarks, built with -DUVRED_BENCH=ON and run by bench/run; they print
# figures and are never part of the test run. Included from the top level
# after the libraries, so the compile flags are uvred's own.
find_package(benchmark REQUIRED)

# The baselines: the least work any reader of a particle file must do, and
# the least that touches every byte, on every core or on one.
add_executable(limit_scan ${PROJECT_SOURCE_DIR}/bench/limit_scan.cpp)
add_executable(touch_limit ${PROJECT_SOURCE_DIR}/bench/touch_limit.cpp)
find_package(Threads REQUIRED)
target_link_libraries(touch_limit PRIVATE Threads::Threads)

# The micro-benchmarks, one a file.
foreach(name distribution_bench dose_bench format_bench reader_bench)
  add_executable(${name} ${PROJECT_SOURCE_DIR}/bench/${name}.cpp)
  target_link_libraries(${name} PRIVATE uvred_particles uvred_input uvred_output uvred_dose uvred_base
                                        uvred_os_fault_point benchmark::benchmark_main)
endforeach()
