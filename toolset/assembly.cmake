# The files the executable embeds, laid out under QUARVEL_TOOLSET_DIR as they
# are deployed, compiled into a resource library that the core links. The
# program reads them by id through its tool set table, under ":/toolset/".
#
# DjVuConvert.exe, Plugins/DjVu.dll, PdfOutline.exe and calibre/ebook-convert.exe
# are the outputs of the targets djvuconvert, djvuplugin, pdfoutline and
# ebookconvert_launcher.

set(toolset_archive ${QUARVEL_TOOLSET_DIR}/calibre.zip)
set(toolset_tiff2pdf ${QUARVEL_TOOLSET_DIR}/tiff2pdf.exe)

# On Linux tiff2pdf takes libtiff, libjpeg and zlib from the system, so the
# tool itself is all the tool set needs.
find_program(QUARVEL_TIFF2PDF tiff2pdf REQUIRED)
add_custom_command(OUTPUT ${toolset_tiff2pdf}
  COMMAND ${CMAKE_COMMAND} -E copy ${QUARVEL_TIFF2PDF} ${toolset_tiff2pdf}
  DEPENDS ${QUARVEL_TIFF2PDF}
  COMMENT "Copying tiff2pdf into the tool set"
  VERBATIM)

# The archive must record the launcher's executable bit, or the unpacked
# launcher cannot be started; zip keeps unix modes. -X leaves out owner and
# time extras so the archive depends on the tree's content only.
find_program(QUARVEL_ZIP zip REQUIRED)
add_custom_command(OUTPUT ${toolset_archive}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${toolset_archive}
  COMMAND ${QUARVEL_ZIP} -q -r -X ${toolset_archive} .
  WORKING_DIRECTORY ${QUARVEL_TOOLSET_DIR}/calibre
  DEPENDS ebookconvert_launcher
  COMMENT "Packing the e-book converter tree into calibre.zip"
  VERBATIM)

add_library(quarvel_toolset_resources STATIC)
target_link_libraries(quarvel_toolset_resources PRIVATE Qt6::Core)
# Stored uncompressed: the archive is compressed already, and the program
# streams the files straight out of its own image.
qt_add_resources(quarvel_toolset_resources toolset
  PREFIX /toolset
  BASE ${QUARVEL_TOOLSET_DIR}
  OPTIONS --no-compress
  FILES
    ${toolset_archive}
    ${QUARVEL_TOOLSET_DIR}/DjVuConvert.exe
    ${QUARVEL_TOOLSET_DIR}/Plugins/DjVu.dll
    ${QUARVEL_TOOLSET_DIR}/PdfOutline.exe
    ${toolset_tiff2pdf})
# The resource compiler depends on the files; the targets make them.
add_dependencies(quarvel_toolset_resources djvuconvert djvuplugin pdfoutline ebookconvert_launcher)

# The core is defined after this folder: link it once the whole tree is read.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR}
  CALL target_link_libraries quarvel_convert PUBLIC quarvel_toolset_resources)
