# The run's unit tests deploy the fake tool of tests/helpers as their tool set.
foreach(test unit_test_deployment unit_test_conversionrun)
  if(TARGET ${test})
    add_dependencies(${test} conv_faketool)
  endif()
endforeach()
