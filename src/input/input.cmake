# Reading text, on base/ alone.
add_library(uvred_input STATIC
  ${PROJECT_SOURCE_DIR}/src/input/csv_fields.cpp
  ${PROJECT_SOURCE_DIR}/src/input/free_form_reader.cpp
  ${PROJECT_SOURCE_DIR}/src/input/json_value.cpp
  ${PROJECT_SOURCE_DIR}/src/input/line_source.cpp
  ${PROJECT_SOURCE_DIR}/src/input/number_token.cpp
  ${PROJECT_SOURCE_DIR}/src/input/reader_diagnostics.cpp
  ${PROJECT_SOURCE_DIR}/src/input/solver_number_check.cpp
  ${PROJECT_SOURCE_DIR}/src/input/solver_number_check_avx2.cpp)
# Built for a processor with AVX2; called only where the processor has it.
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/input/solver_number_check_avx2.cpp
  PROPERTIES COMPILE_OPTIONS "-mavx2;-mbmi;-mbmi2;-mpopcnt;-mlzcnt")
target_link_libraries(uvred_input PUBLIC uvred_base)
