# The unzip tests build their archives with libzip at test time.
target_link_libraries(quarvel_test_support PUBLIC PkgConfig::LIBZIP)
# A real shared library without the unzip entry points, to see how their
# absence is reported.
quarvel_test_settings(unit/test_unzip_binding
  DEFINITIONS QUARVEL_LIBZIP_FILE="$<TARGET_PROPERTY:PkgConfig::LIBZIP,INTERFACE_LINK_LIBRARIES>")
