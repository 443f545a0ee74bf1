# The page fitting test starts DjVuConvert from the tool set folder and reads
# the TIFF it writes.
find_package(TIFF REQUIRED)
quarvel_test_settings(unit/test_pagefit
  LINKS TIFF::TIFF Qt6::Gui
  DEFINITIONS QUARVEL_TOOLSET_DIR="${QUARVEL_TOOLSET_DIR}"
  DEPENDS djvuconvert djvuplugin)

# The content finder test links DjVuConvert's page stage and calls its
# content finder and trimming directly.
quarvel_test_settings(unit/test_contentbox LINKS djvuconvert_page)

# The trimming benchmark's program: draws scanned pages and measures how much
# of each trimmed page the text takes, for two DjVuConvert builds.
add_executable(trimbench ${CMAKE_SOURCE_DIR}/bench/trim/trimbench.cpp)
target_link_libraries(trimbench PRIVATE quarvel_test_support TIFF::TIFF)
set_target_properties(trimbench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
