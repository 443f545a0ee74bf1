# The DjVuConvert test starts the tool from the tool set folder and reads the
# TIFF it writes.
find_package(TIFF REQUIRED)
# Its load test keeps the cores busy with the busy_loop helper.
quarvel_test_settings(unit/test_djvuconvert
  LINKS TIFF::TIFF
  DEFINITIONS QUARVEL_TOOLSET_DIR="${QUARVEL_TOOLSET_DIR}" QUARVEL_HELPERS_DIR="${CMAKE_BINARY_DIR}/tests/helpers"
  DEPENDS djvuconvert djvuplugin busy_loop)

# The TIFF writer test builds the writer from the converter's sources.
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
set(djvuconvert_dir ${CMAKE_SOURCE_DIR}/toolset/djvuconvert)
set(djvuconvert_encoders ${djvuconvert_dir}/pageencoding.cpp ${djvuconvert_dir}/pagefit.cpp
  ${djvuconvert_dir}/greylevels.cpp ${djvuconvert_dir}/pngencoder.cpp ${djvuconvert_dir}/gifencoder.cpp
  ${djvuconvert_dir}/einktone.cpp
  ${djvuconvert_dir}/jpegencoder.cpp)
quarvel_test_settings(unit/test_tiffbookwriter
  SOURCES ${djvuconvert_dir}/tiffbookwriter.cpp ${djvuconvert_dir}/removeonsignal.cpp ${djvuconvert_encoders}
  INCLUDES ${djvuconvert_dir}
  LINKS TIFF::TIFF JPEG::JPEG PNG::PNG)

# The launcher test copies the launcher out of the tool set folder.
quarvel_test_settings(unit/test_launcher
  DEFINITIONS QUARVEL_TOOLSET_DIR="${QUARVEL_TOOLSET_DIR}"
  DEPENDS ebookconvert_launcher)

# The page encoding test builds the encoders from the converter's sources and
# reads the GIFs back with Qt's own reader.
quarvel_test_settings(unit/test_pageencoding
  SOURCES ${djvuconvert_encoders}
  INCLUDES ${djvuconvert_dir}
  LINKS JPEG::JPEG PNG::PNG Qt6::Gui)

# The language rules are built into their test from the converter's sources.
quarvel_test_settings(unit/test_languageguess
  SOURCES ${CMAKE_SOURCE_DIR}/toolset/djvuconvert/languageguess.cpp
  INCLUDES ${CMAKE_SOURCE_DIR}/toolset/djvuconvert)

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
