# Dose evaluation: the dose-response models, the realization results and the
# statistics across realizations.
add_library(uvred_dose STATIC
  ${PROJECT_SOURCE_DIR}/src/dose/dose_response.cpp
  ${PROJECT_SOURCE_DIR}/src/dose/realization_result.cpp
  ${PROJECT_SOURCE_DIR}/src/dose/statistics.cpp
  ${PROJECT_SOURCE_DIR}/src/dose/student_t.cpp
  ${PROJECT_SOURCE_DIR}/src/dose/evaluate_realizations.cpp)
target_link_libraries(uvred_dose PUBLIC uvred_output uvred_base)
