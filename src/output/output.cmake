# What is written, on base/ and the result records of dose/.
add_library(uvred_output STATIC
  ${PROJECT_SOURCE_DIR}/src/output/axis_ticks.cpp
  ${PROJECT_SOURCE_DIR}/src/output/batch_lines.cpp
  ${PROJECT_SOURCE_DIR}/src/output/console_lines.cpp
  ${PROJECT_SOURCE_DIR}/src/output/convergence_panel.cpp
  ${PROJECT_SOURCE_DIR}/src/output/convergence_table.cpp
  ${PROJECT_SOURCE_DIR}/src/output/csv.cpp
  ${PROJECT_SOURCE_DIR}/src/output/distribution_table.cpp
  ${PROJECT_SOURCE_DIR}/src/output/dose_picture.cpp
  ${PROJECT_SOURCE_DIR}/src/output/field_formatter.cpp
  ${PROJECT_SOURCE_DIR}/src/output/figure_text.cpp
  ${PROJECT_SOURCE_DIR}/src/output/histogram_table.cpp
  ${PROJECT_SOURCE_DIR}/src/output/label_strip.cpp
  ${PROJECT_SOURCE_DIR}/src/output/model_equation.cpp
  ${PROJECT_SOURCE_DIR}/src/output/output_file.cpp
  ${PROJECT_SOURCE_DIR}/src/output/page_table.cpp
  ${PROJECT_SOURCE_DIR}/src/output/report_file.cpp
  ${PROJECT_SOURCE_DIR}/src/output/report_page.cpp
  ${PROJECT_SOURCE_DIR}/src/output/residence_table.cpp
  ${PROJECT_SOURCE_DIR}/src/output/summary_table.cpp
  ${PROJECT_SOURCE_DIR}/src/output/svg_canvas.cpp
  ${PROJECT_SOURCE_DIR}/src/output/text_metrics.cpp
  ${PROJECT_SOURCE_DIR}/src/output/xml_text.cpp)
target_link_libraries(uvred_output PUBLIC uvred_dose uvred_base)
