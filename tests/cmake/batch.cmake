# The batch command's parts outside main() live in quarvel_batch.
# The folder scan's test holds quarvel-convert to the window's scan rule.
foreach(test unit/test_batchoptions unit/test_batchplan unit/test_reportprotocol unit/test_scan)
  quarvel_test_settings(${test} LINKS quarvel_batch)
endforeach()
