# The batch command's parts outside main() live in quarvel_batch.
foreach(test unit/test_batchoptions unit/test_batchplan unit/test_reportprotocol)
  quarvel_test_settings(${test} LINKS quarvel_batch)
endforeach()
