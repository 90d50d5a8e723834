# The particle file and its readers, on input/ and base/.
add_library(uvred_particles STATIC
  ${PROJECT_SOURCE_DIR}/src/particles/column_header.cpp
  ${PROJECT_SOURCE_DIR}/src/particles/column_reader.cpp
  ${PROJECT_SOURCE_DIR}/src/particles/parallel_reader.cpp
  ${PROJECT_SOURCE_DIR}/src/particles/particle_file_reader.cpp
  ${PROJECT_SOURCE_DIR}/src/particles/range_layout.cpp
  ${PROJECT_SOURCE_DIR}/src/particles/range_lines.cpp)
target_link_libraries(uvred_particles PUBLIC uvred_input uvred_base)
