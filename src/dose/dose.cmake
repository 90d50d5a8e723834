# Dose arithmetic: pure, on base/ alone.
add_library(uvred_dose STATIC
  ${PROJECT_SOURCE_DIR}/src/dose/bootstrap.cpp
  ${PROJECT_SOURCE_DIR}/src/dose/bootstrap_sums.cpp
  ${PROJECT_SOURCE_DIR}/src/dose/bootstrap_sums_avx2.cpp
  ${PROJECT_SOURCE_DIR}/src/dose/convergence.cpp
  ${PROJECT_SOURCE_DIR}/src/dose/dose_distribution.cpp
  ${PROJECT_SOURCE_DIR}/src/dose/dose_histogram.cpp
  ${PROJECT_SOURCE_DIR}/src/dose/dose_response.cpp
  ${PROJECT_SOURCE_DIR}/src/dose/fractions_below.cpp
  ${PROJECT_SOURCE_DIR}/src/dose/rank_buckets.cpp
  ${PROJECT_SOURCE_DIR}/src/dose/ranks_on_threads.cpp
  ${PROJECT_SOURCE_DIR}/src/dose/realization_result.cpp
  ${PROJECT_SOURCE_DIR}/src/dose/red_bias.cpp
  ${PROJECT_SOURCE_DIR}/src/dose/statistics.cpp
  ${PROJECT_SOURCE_DIR}/src/dose/student_t.cpp)
target_link_libraries(uvred_dose PUBLIC uvred_base)
# The bootstrap's 256-bit draws, called only where the processor has AVX2.
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/dose/bootstrap_sums_avx2.cpp
  PROPERTIES COMPILE_OPTIONS "-mavx2")
