# The DjVuConvert test starts the tool from the tool set folder and reads the
# TIFF it writes.
find_package(TIFF REQUIRED)
target_link_libraries(unit_test_djvuconvert PRIVATE TIFF::TIFF)
# Its load test keeps the cores busy with the busy_loop helper.
target_compile_definitions(unit_test_djvuconvert PRIVATE
  QUARVEL_TOOLSET_DIR="${QUARVEL_TOOLSET_DIR}" QUARVEL_HELPERS_DIR="${CMAKE_BINARY_DIR}/tests/helpers")
add_dependencies(unit_test_djvuconvert djvuconvert djvuplugin busy_loop)

# The TIFF writer test builds the writer from the converter's sources.
if(TARGET unit_test_tiffbookwriter)
  find_package(JPEG REQUIRED)
  set(djvuconvert_dir ${CMAKE_SOURCE_DIR}/toolset/djvuconvert)
  target_sources(unit_test_tiffbookwriter PRIVATE
    ${djvuconvert_dir}/tiffbookwriter.cpp ${djvuconvert_dir}/jpegencoder.cpp ${djvuconvert_dir}/removeonsignal.cpp)
  target_include_directories(unit_test_tiffbookwriter PRIVATE ${djvuconvert_dir})
  target_link_libraries(unit_test_tiffbookwriter PRIVATE TIFF::TIFF JPEG::JPEG)
endif()

# The launcher test copies the launcher out of the tool set folder.
target_compile_definitions(unit_test_launcher PRIVATE QUARVEL_TOOLSET_DIR="${QUARVEL_TOOLSET_DIR}")
add_dependencies(unit_test_launcher ebookconvert_launcher)
