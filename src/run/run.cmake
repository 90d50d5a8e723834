# The top floor, tying the layers below together for the program and the
# Python module.
add_library(uvred_run STATIC
  ${PROJECT_SOURCE_DIR}/src/run/batch.cpp
  ${PROJECT_SOURCE_DIR}/src/run/batch_output.cpp
  ${PROJECT_SOURCE_DIR}/src/run/batch_outputs.cpp
  ${PROJECT_SOURCE_DIR}/src/run/batch_progress.cpp
  ${PROJECT_SOURCE_DIR}/src/run/column_listing.cpp
  ${PROJECT_SOURCE_DIR}/src/run/command_line.cpp
  ${PROJECT_SOURCE_DIR}/src/run/convergence_output.cpp
  ${PROJECT_SOURCE_DIR}/src/run/distribution_output.cpp
  ${PROJECT_SOURCE_DIR}/src/run/file_plan.cpp
  ${PROJECT_SOURCE_DIR}/src/run/histogram_output.cpp
  ${PROJECT_SOURCE_DIR}/src/run/merge.cpp
  ${PROJECT_SOURCE_DIR}/src/run/organisms_table.cpp
  ${PROJECT_SOURCE_DIR}/src/run/particle_file_hash.cpp
  ${PROJECT_SOURCE_DIR}/src/run/particle_operands.cpp
  ${PROJECT_SOURCE_DIR}/src/run/particle_sample.cpp
  ${PROJECT_SOURCE_DIR}/src/run/picture_output.cpp
  ${PROJECT_SOURCE_DIR}/src/run/placed_evaluation.cpp
  ${PROJECT_SOURCE_DIR}/src/run/report_page_output.cpp
  ${PROJECT_SOURCE_DIR}/src/run/residence_output.cpp
  ${PROJECT_SOURCE_DIR}/src/run/run_convergence.cpp
  ${PROJECT_SOURCE_DIR}/src/run/run_distribution.cpp
  ${PROJECT_SOURCE_DIR}/src/run/run_failure.cpp
  ${PROJECT_SOURCE_DIR}/src/run/run_lines_output.cpp
  ${PROJECT_SOURCE_DIR}/src/run/reading_threads.cpp
  ${PROJECT_SOURCE_DIR}/src/run/red_bias_plan.cpp
  ${PROJECT_SOURCE_DIR}/src/run/recorded_run.cpp
  ${PROJECT_SOURCE_DIR}/src/run/results_file.cpp
  ${PROJECT_SOURCE_DIR}/src/run/results_file_output.cpp
  ${PROJECT_SOURCE_DIR}/src/run/run_program.cpp
  ${PROJECT_SOURCE_DIR}/src/run/settings.cpp
  ${PROJECT_SOURCE_DIR}/src/run/kept_read.cpp
  ${PROJECT_SOURCE_DIR}/src/run/manual_page.cpp
  ${PROJECT_SOURCE_DIR}/src/run/settings_check.cpp
  ${PROJECT_SOURCE_DIR}/src/run/settings_file_run.cpp
  ${PROJECT_SOURCE_DIR}/src/run/shell_completion.cpp
  ${PROJECT_SOURCE_DIR}/src/run/study.cpp
  ${PROJECT_SOURCE_DIR}/src/run/study_results.cpp
  ${PROJECT_SOURCE_DIR}/src/run/summary_output.cpp
  ${PROJECT_SOURCE_DIR}/src/run/tables.cpp)
target_link_libraries(uvred_run PUBLIC uvred_output uvred_particles uvred_input uvred_dose uvred_base)
# The version reaches --version from project(), its one source.
target_compile_definitions(uvred_run PRIVATE UVRED_VERSION="${PROJECT_VERSION}")
