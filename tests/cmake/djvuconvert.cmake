# The DjVuConvert test starts the tool from the tool set folder and reads the
# TIFF it writes.
find_package(TIFF REQUIRED)
target_link_libraries(unit_test_djvuconvert PRIVATE TIFF::TIFF)
target_compile_definitions(unit_test_djvuconvert PRIVATE QUARVEL_TOOLSET_DIR="${QUARVEL_TOOLSET_DIR}")
add_dependencies(unit_test_djvuconvert djvuconvert djvuplugin)
