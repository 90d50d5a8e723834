# The particle file and its readers, on input/ and base/.
add_library(uvred_particles STATIC
  ${PROJECT_SOURCE_DIR}/src/particles/column_header.cpp
  ${PROJECT_SOURCE_DIR}/src/particles/column_reader.cpp
  ${PROJECT_SOURCE_DIR}/src/particles/parallel/parallel_reader.cpp
  ${PROJECT_SOURCE_DIR}/src/particles/parallel/range_lines.cpp
  ${PROJECT_SOURCE_DIR}/src/particles/parallel/range_place.cpp
  ${PROJECT_SOURCE_DIR}/src/particles/parallel/range_prefix.cpp
  ${PROJECT_SOURCE_DIR}/src/particles/parallel/read_schedule.cpp
  ${PROJECT_SOURCE_DIR}/src/particles/particle_file_reader.cpp
  ${PROJECT_SOURCE_DIR}/src/particles/sample_file_reader.cpp
  ${PROJECT_SOURCE_DIR}/src/particles/suspicious_split.cpp
  ${PROJECT_SOURCE_DIR}/src/particles/weightless_realization.cpp)
target_link_libraries(uvred_particles PUBLIC uvred_input uvred_base)
