# The run sequence, the settings and the tables: the program itself.
add_library(uvred_run STATIC
  ${PROJECT_SOURCE_DIR}/src/run/run_sequence.cpp
  ${PROJECT_SOURCE_DIR}/src/run/run_settings.cpp
  ${PROJECT_SOURCE_DIR}/src/run/tables.cpp)
target_link_libraries(uvred_run PUBLIC uvred_dose uvred_input uvred_output uvred_base)
