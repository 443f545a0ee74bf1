# The runner's tests start the fake tools of tests/helpers; the tool set test
# compares the embedded files with those the build laid out.
set(runner_helpers_dir ${CMAKE_BINARY_DIR}/tests/helpers)
target_link_libraries(runner_host PRIVATE quarvel_core)
foreach(test IN ITEMS unit_test_runandwait unit_test_runandwait_quit unit_test_processes)
  if(TARGET ${test})
    target_compile_definitions(${test} PRIVATE QUARVEL_HELPERS_DIR="${runner_helpers_dir}")
    add_dependencies(${test} fake_tool runner_host)
  endif()
endforeach()

if(TARGET unit_test_toolset)
  target_compile_definitions(unit_test_toolset PRIVATE QUARVEL_TOOLSET_DIR="${QUARVEL_TOOLSET_DIR}")
endif()

# The whole chain on a real document: calibre alone takes tens of seconds.
if(TARGET e2e_test_toolchain)
  target_compile_definitions(e2e_test_toolchain PRIVATE QUARVEL_TOOLSET_DIR="${QUARVEL_TOOLSET_DIR}")
  set_tests_properties(e2e/test_toolchain PROPERTIES TIMEOUT 900)
endif()

# A wait that failed to notice the application leaving would hang instead.
if(TARGET unit_test_runandwait_quit)
  set_tests_properties(unit/test_runandwait_quit PROPERTIES TIMEOUT 60)
endif()
