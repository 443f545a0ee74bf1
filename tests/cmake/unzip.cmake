# The unzip tests build their archives with libzip at test time.
target_link_libraries(quarvel_test_support PUBLIC PkgConfig::LIBZIP)
