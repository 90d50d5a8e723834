# Field formatting and the report file.
set(uvred_output_sources ${PROJECT_SOURCE_DIR}/src/output/field_formatter.cpp)
if(EXISTS ${PROJECT_SOURCE_DIR}/src/output/report_file.cpp)
  list(APPEND uvred_output_sources ${PROJECT_SOURCE_DIR}/src/output/report_file.cpp)
endif()
add_library(uvred_output STATIC ${uvred_output_sources})
target_link_libraries(uvred_output PUBLIC uvred_base)
