# Warning flags for our own targets only; system headers stay quiet.
function(jigsaw_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(JIGSAW_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # With the sanitizers' instrumentation, GCC's optimiser reports uninitialised reads that are
  # none (in std::regex and std::function at -O1); the build without them keeps the warning.
  if(JIGSAW_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
endfunction()
