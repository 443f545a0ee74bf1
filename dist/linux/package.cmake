# The Debian package: cpack -G DEB in the build folder. The shared libraries
# of the installed files come from dpkg-shlibdeps; what the program runs and
# what its embedded tools load is added by hand and by packagedepends.cmake.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quarvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quarvel developers")
set(CPACK_PACKAGE_CONTACT "The Quarvel developers <support@quarvel.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn DjVu documents into MOBI, AZW3 or EPUB e-books")
# One line of the control file each; an empty line separates paragraphs.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Quarvel turns DjVu documents, mostly scanned books, into e-books for"
  "e-readers: MOBI, AZW3 or EPUB, with the document's title, author and"
  "outline as table of contents and its first page as cover. Every page can"
  "be fitted to an e-reader's screen and trimmed of its empty margins. Fill a"
  "list with DjVu files, choose where the results go and start converting;"
  "the window shows each file's progress."
  ""
  "The quarvel-convert command runs the same conversion from a terminal, for"
  "scripts, whole libraries and machines without a display.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://quarvel.example.org/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# calibre's ebook-convert makes the e-books; the launcher of the tool set
# starts it from the PATH. Recognised text is read with Tesseract's English
# pack unless the user names other languages; Tesseract's library itself is
# found among the tools' shared libraries.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "calibre, tesseract-ocr-eng")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "tesseract-ocr-all")

# The embedded tools are written out and started at run time, so dpkg-shlibdeps
# never sees them in the package: they are looked at in the build's tool set.
set(QUARVEL_PACKAGE_TOOLSET_DIR ${QUARVEL_TOOLSET_DIR})
configure_file(packagedepends.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/packagedepends.cmake.genex @ONLY)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/QuarvelPackageDepends.cmake
  INPUT ${CMAKE_CURRENT_BINARY_DIR}/packagedepends.cmake.genex)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/QuarvelPackageDepends.cmake)

include(CPack)
