# The book reader's end-to-end test has calibre write seven books.
if(TEST e2e/test_calibrebooks)
  set_tests_properties(e2e/test_calibrebooks PROPERTIES TIMEOUT 900)
endif()
