# The package test installs the Debian package into this system and purges it
# again, so it runs only when asked (QUARVEL_PACKAGE_TEST=1, as
# scripts/test-package does) and reports itself skipped otherwise.
if(UNIX AND NOT APPLE)
  add_test(NAME package/test-package
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/test-package.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(package/test-package PROPERTIES
    LABELS package
    SKIP_RETURN_CODE 77
    RUN_SERIAL ON
    TIMEOUT 900)
endif()
