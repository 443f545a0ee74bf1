# The PdfOutline tests start the tool from the tool set folder and read the
# PDFs it writes with qpdf, which also makes their input PDFs.
find_package(qpdf REQUIRED)
foreach(test unit/test_pdfoutline e2e/test_pdfoutline_calibre)
  quarvel_test_settings(${test}
    LINKS qpdf::libqpdf
    DEFINITIONS QUARVEL_TOOLSET_DIR="${QUARVEL_TOOLSET_DIR}" POINTERHOLDER_TRANSITION=4
    DEPENDS pdfoutline)
endforeach()

# The calibre test draws its pages into a TIFF for tiff2pdf, and calibre
# takes seconds for each book it makes.
find_package(TIFF REQUIRED)
quarvel_test_settings(e2e/test_pdfoutline_calibre
  LINKS TIFF::TIFF
  PROPERTIES TIMEOUT 600)
