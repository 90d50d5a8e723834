# Reading text, on base/ alone.
add_library(uvred_input STATIC
  ${PROJECT_SOURCE_DIR}/src/input/free_form_reader.cpp
  ${PROJECT_SOURCE_DIR}/src/input/line_source.cpp
  ${PROJECT_SOURCE_DIR}/src/input/number_token.cpp
  ${PROJECT_SOURCE_DIR}/src/input/reader_diagnostics.cpp)
target_link_libraries(uvred_input PUBLIC uvred_base)
