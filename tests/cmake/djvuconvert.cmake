# The DjVuConvert test starts the tool from the tool set folder and reads the
# TIFF it writes.
find_package(TIFF REQUIRED)
# Its load test keeps the cores busy with the busy_loop helper.
quarvel_test_settings(unit/test_djvuconvert
  LINKS TIFF::TIFF
  DEFINITIONS QUARVEL_TOOLSET_DIR="${QUARVEL_TOOLSET_DIR}" QUARVEL_HELPERS_DIR="${CMAKE_BINARY_DIR}/tests/helpers"
  DEPENDS djvuconvert djvuplugin busy_loop)

# The TIFF writer test links the converter's write stage.
quarvel_test_settings(unit/test_tiffbookwriter LINKS djvuconvert_write)

# The launcher test copies the launcher out of the tool set folder.
quarvel_test_settings(unit/test_launcher
  DEFINITIONS QUARVEL_TOOLSET_DIR="${QUARVEL_TOOLSET_DIR}"
  DEPENDS ebookconvert_launcher)

# The page encoding test links the converter's encoders and reads the GIFs
# back with Qt's own reader.
quarvel_test_settings(unit/test_pageencoding LINKS djvuconvert_encode Qt6::Gui)

# The language rules are tested from the converter's decode stage.
quarvel_test_settings(unit/test_languageguess LINKS djvuconvert_decode)

# The EPUB test starts the converter from the tool set folder, reads the book
# back and has epubcheck judge it.
quarvel_test_settings(unit/test_epubbook
  LINKS Qt6::Gui
  DEFINITIONS QUARVEL_TOOLSET_DIR="${QUARVEL_TOOLSET_DIR}"
  DEPENDS djvuconvert djvuplugin
  PROPERTIES TIMEOUT 600)

# The picture folder test starts the converter from the tool set folder and
# reads the pictures, the TIFF and the EPUB it writes.
quarvel_test_settings(unit/test_djvuconvertpictures
  LINKS TIFF::TIFF Qt6::Gui
  DEFINITIONS QUARVEL_TOOLSET_DIR="${QUARVEL_TOOLSET_DIR}"
  DEPENDS djvuconvert djvuplugin)

# The spread test starts the converter from the tool set folder and reads the
# EPUB, TIFF and files it writes.
quarvel_test_settings(unit/test_spreadsplit
  LINKS TIFF::TIFF
  DEFINITIONS QUARVEL_TOOLSET_DIR="${QUARVEL_TOOLSET_DIR}"
  DEPENDS djvuconvert djvuplugin)

# The reflow test reads pages with the converter's reflow stage, starts the
# converter from the tool set folder and reads the books and pictures back.
quarvel_test_settings(unit/test_reflow
  LINKS djvuconvert_reflow quarvel_toolprotocol Qt6::Gui
  DEFINITIONS QUARVEL_TOOLSET_DIR="${QUARVEL_TOOLSET_DIR}"
  DEPENDS djvuconvert djvuplugin)

# The recognised text test prints pages with Qt's painter, starts the
# converter from the tool set folder and the batch command from the
# program's folder, and reads the EPUB back.
quarvel_test_settings(unit/test_recognisedtext
  LINKS Qt6::Gui
  DEFINITIONS QUARVEL_TOOLSET_DIR="${QUARVEL_TOOLSET_DIR}"
  DEPENDS djvuconvert djvuplugin quarvel-convert
  PROPERTIES TIMEOUT 600)

# The AZW3 test starts the converter from the tool set folder, reads the book
# back and has calibre and libmobi's mobitool read it too.
quarvel_test_settings(unit/test_azw3book
  DEFINITIONS QUARVEL_TOOLSET_DIR="${QUARVEL_TOOLSET_DIR}"
  DEPENDS djvuconvert djvuplugin
  PROPERTIES TIMEOUT 600)
