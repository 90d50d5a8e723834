# The line source, the free-form value reader and the particle file reader.
add_library(uvred_input STATIC
  ${PROJECT_SOURCE_DIR}/src/input/line_source.cpp
  ${PROJECT_SOURCE_DIR}/src/input/number_token.cpp
  ${PROJECT_SOURCE_DIR}/src/input/free_form_reader.cpp
  ${PROJECT_SOURCE_DIR}/src/input/particle_file_reader.cpp
)
target_link_libraries(uvred_input PUBLIC uvred_output uvred_base)
