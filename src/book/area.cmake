# EPUB books are ZIP archives; the reader opens them and the writer makes
# them with libzip directly.
target_link_libraries(quarvel_book PRIVATE PkgConfig::LIBZIP)
