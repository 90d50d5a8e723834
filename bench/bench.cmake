# Benchmarks, built with -DUVRED_BENCH=ON and run by bench/run; they print
# figures and are never part of the test run. Included from the top level
# after the libraries, so the compile flags are uvred's own.
find_package(benchmark REQUIRED)

# The baseline: the least work any reader of a particle file must do.
add_executable(limit_scan ${CMAKE_SOURCE_DIR}/bench/limit_scan.cpp)

# Every bench/*_bench.cpp is a micro-benchmark of its own, linked with the
# libraries that exist so far.
set(uvred_bench_libraries)
foreach(library uvred_input uvred_output uvred_dose uvred_base uvred_os_fault_point)
  if(TARGET ${library})
    list(APPEND uvred_bench_libraries ${library})
  endif()
endforeach()
file(GLOB uvred_bench_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*_bench.cpp)
foreach(source IN LISTS uvred_bench_sources)
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${uvred_bench_libraries} benchmark::benchmark_main)
endforeach()
