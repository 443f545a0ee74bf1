# The page fitting test starts DjVuConvert from the tool set folder and reads
# the TIFF it writes.
find_package(TIFF REQUIRED)
target_link_libraries(unit_test_pagefit PRIVATE TIFF::TIFF)
target_compile_definitions(unit_test_pagefit PRIVATE QUARVEL_TOOLSET_DIR="${QUARVEL_TOOLSET_DIR}")
add_dependencies(unit_test_pagefit djvuconvert djvuplugin)

# The content finder test builds DjVuConvert's content finder and trimming
# into itself and calls them directly.
target_sources(unit_test_contentbox PRIVATE
  ${CMAKE_SOURCE_DIR}/toolset/djvuconvert/contentbox.cpp
  ${CMAKE_SOURCE_DIR}/toolset/djvuconvert/pagetrim.cpp)
target_include_directories(unit_test_contentbox PRIVATE ${CMAKE_SOURCE_DIR}/toolset/djvuconvert)
