# The binding needs the unzip library's records and entry point types, not
# the library itself: it is loaded at run time from the program's folder.
target_include_directories(quarvel_unzip PUBLIC ${PROJECT_SOURCE_DIR}/unziplib/include)
add_dependencies(quarvel_unzip vbuzip10)
