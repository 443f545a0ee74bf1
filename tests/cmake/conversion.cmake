# The run's unit tests deploy the fake tool of tests/helpers as their tool set.
foreach(test unit_test_deployment unit_test_conversionrun)
  if(TARGET ${test})
    add_dependencies(${test} conv_faketool)
  endif()
endforeach()

# End-to-end runs start calibre several times; each run costs seconds.
foreach(test e2e/test_conversion e2e/test_batch)
  if(TEST ${test})
    set_tests_properties(${test} PROPERTIES TIMEOUT 900)
  endif()
endforeach()
if(TARGET e2e_test_batch)
  add_dependencies(e2e_test_batch quarvel-convert)
endif()
if(TARGET e2e_test_batch AND TARGET quarvel_samples)
  add_dependencies(e2e_test_batch quarvel_samples)
endif()
