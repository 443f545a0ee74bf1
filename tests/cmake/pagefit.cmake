# The page fitting test starts DjVuConvert from the tool set folder and reads
# the TIFF it writes.
find_package(TIFF REQUIRED)
quarvel_test_settings(unit/test_pagefit
  LINKS TIFF::TIFF
  DEFINITIONS QUARVEL_TOOLSET_DIR="${QUARVEL_TOOLSET_DIR}"
  DEPENDS djvuconvert djvuplugin)

# The content finder test builds DjVuConvert's content finder and trimming
# into itself and calls them directly.
quarvel_test_settings(unit/test_contentbox
  SOURCES ${CMAKE_SOURCE_DIR}/toolset/djvuconvert/contentbox.cpp ${CMAKE_SOURCE_DIR}/toolset/djvuconvert/pagetrim.cpp
  INCLUDES ${CMAKE_SOURCE_DIR}/toolset/djvuconvert)
