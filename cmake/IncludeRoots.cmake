# Layers whose headers are reached as "<layer>/name.h" each get an include
# root of their own: a folder in the build tree that holds nothing but a link
# named after the layer. A target sees the roots of the layers it links and
# no others, so including a header of a layer above fails to compile instead
# of passing review.

# quarvel_include_root(<layer> <folder holding the layer> <folder of roots>)
function(quarvel_include_root layer source_root roots)
  set(root ${roots}/${layer})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${layer})
    file(CREATE_LINK ${source_root}/${layer} ${root}/${layer} SYMBOLIC RESULT failed)
    if(failed AND WIN32)
      # Symbolic links need a privilege on Windows; a junction does not.
      file(TO_NATIVE_PATH ${root}/${layer} link)
      file(TO_NATIVE_PATH ${source_root}/${layer} target)
      execute_process(COMMAND cmd /c mklink /J ${link} ${target} RESULT_VARIABLE failed OUTPUT_QUIET)
    endif()
    if(failed)
      message(FATAL_ERROR "Cannot link the include root of ${layer}: ${failed}")
    endif()
  endif()
endfunction()
