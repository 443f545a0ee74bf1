# The run's unit tests deploy the fake tool of tests/helpers as their tool set.
foreach(test unit/test_deployment unit/test_conversionrun)
  quarvel_test_settings(${test} DEPENDS conv_faketool)
endforeach()

# End-to-end runs start calibre several times; each run costs seconds.
quarvel_test_settings(e2e/test_conversion PROPERTIES TIMEOUT 900)
quarvel_test_settings(e2e/test_batch
  DEPENDS quarvel-convert quarvel_samples
  PROPERTIES TIMEOUT 900)
quarvel_test_settings(e2e/test_books PROPERTIES TIMEOUT 900)
quarvel_test_settings(e2e/test_runtrouble PROPERTIES TIMEOUT 600)
