# The folder scan reads the directory of multi-file DjVu documents, whose
# names are compressed, through DjVuLibre's decoding API.
find_package(PkgConfig REQUIRED)
pkg_check_modules(DDJVUAPI REQUIRED IMPORTED_TARGET ddjvuapi)
target_link_libraries(quarvel_input PRIVATE PkgConfig::DDJVUAPI)
