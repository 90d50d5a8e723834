# The cluster's own engines: a study as a Slurm job array on a single-node
# Slurm this test starts and stops itself (skipped, with its reason, where
# its daemons cannot start). Labelled "cluster".
add_test(NAME slurm_job_array
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/cluster/slurm_job_array $<TARGET_FILE:uvred>
                 ${PROJECT_SOURCE_DIR})
set_tests_properties(slurm_job_array PROPERTIES SKIP_RETURN_CODE 77 LABELS cluster TIMEOUT 300)
