# The particle file: the DoseTable it fills, the record-by-record reader,
# the reader of the solver's own layout by columns,
# plain records, the ranges of a parallel read and the hand-over between the
# two readers, on input/ and base/.
add_library(uvred_particles STATIC
  ${PROJECT_SOURCE_DIR}/src/particles/column_header.cpp
  ${PROJECT_SOURCE_DIR}/src/particles/column_reader.cpp
  ${PROJECT_SOURCE_DIR}/src/particles/parallel_reader.cpp
  ${PROJECT_SOURCE_DIR}/src/particles/particle_file_reader.cpp
  ${PROJECT_SOURCE_DIR}/src/particles/range_layout.cpp
  ${PROJECT_SOURCE_DIR}/src/particles/range_lines.cpp
  ${PROJECT_SOURCE_DIR}/src/particles/sample_file_reader.cpp
  ${PROJECT_SOURCE_DIR}/src/particles/suspicious_split.cpp)
target_link_libraries(uvred_particles PUBLIC uvred_input uvred_base)
