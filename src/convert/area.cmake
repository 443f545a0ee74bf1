# The language packs of the system's Tesseract, which the image converter
# reads pages with: checked before a run that names its languages. Debian
# keeps them in a folder of the Tesseract version, a plain build in
# share/tessdata.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TESSERACT_PACKS REQUIRED tesseract)
string(REGEX MATCH "^[0-9]+" tesseract_major "${TESSERACT_PACKS_VERSION}")
pkg_get_variable(tesseract_prefix tesseract prefix)
find_path(QUARVEL_TESSDATA_DIR NAMES eng.traineddata osd.traineddata
  PATHS ${tesseract_prefix}/share/tesseract-ocr/${tesseract_major}/tessdata ${tesseract_prefix}/share/tessdata
  NO_DEFAULT_PATH)
if(NOT QUARVEL_TESSDATA_DIR)
  set(QUARVEL_TESSDATA_DIR ${tesseract_prefix}/share/tesseract-ocr/${tesseract_major}/tessdata)
endif()
target_compile_definitions(quarvel_convert PRIVATE QUARVEL_TESSDATA_DIR="${QUARVEL_TESSDATA_DIR}")
