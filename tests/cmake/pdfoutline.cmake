# The PdfOutline tests start the tool from the tool set folder and read the
# PDFs it writes with qpdf, which also makes their input PDFs.
find_package(qpdf REQUIRED)
foreach(test unit_test_pdfoutline e2e_test_pdfoutline_calibre)
  if(TARGET ${test})
    target_link_libraries(${test} PRIVATE qpdf::libqpdf)
    target_compile_definitions(${test} PRIVATE
      QUARVEL_TOOLSET_DIR="${QUARVEL_TOOLSET_DIR}" POINTERHOLDER_TRANSITION=4)
    add_dependencies(${test} pdfoutline)
  endif()
endforeach()

# The calibre test draws its pages into a TIFF for tiff2pdf, and calibre
# takes seconds for each book it makes.
if(TARGET e2e_test_pdfoutline_calibre)
  find_package(TIFF REQUIRED)
  target_link_libraries(e2e_test_pdfoutline_calibre PRIVATE TIFF::TIFF)
  set_tests_properties(e2e/test_pdfoutline_calibre PROPERTIES TIMEOUT 600)
endif()
