# The runner's tests start the fake tools of tests/helpers; the tool set test
# compares the embedded files with those the build laid out.
set(runner_helpers_dir ${CMAKE_BINARY_DIR}/tests/helpers)
target_link_libraries(runner_host PRIVATE quarvel_core)
foreach(test IN ITEMS unit/test_runandwait unit/test_runandwait_quit unit/test_processes)
  quarvel_test_settings(${test}
    DEFINITIONS QUARVEL_HELPERS_DIR="${runner_helpers_dir}"
    DEPENDS fake_tool runner_host)
endforeach()

quarvel_test_settings(unit/test_toolset DEFINITIONS QUARVEL_TOOLSET_DIR="${QUARVEL_TOOLSET_DIR}")

# The whole chain on a real document: calibre alone takes tens of seconds.
quarvel_test_settings(e2e/test_toolchain
  DEFINITIONS QUARVEL_TOOLSET_DIR="${QUARVEL_TOOLSET_DIR}"
  PROPERTIES TIMEOUT 900)

# A wait that failed to notice the application leaving would hang instead.
quarvel_test_settings(unit/test_runandwait_quit PROPERTIES TIMEOUT 60)
