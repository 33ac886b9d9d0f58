# Warning flags for our own targets only; system headers stay quiet.
function(jigsaw_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(JIGSAW_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
