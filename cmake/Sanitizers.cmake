# AddressSanitizer + UndefinedBehaviorSanitizer for every target when JIGSAW_SANITIZE is on.
if(JIGSAW_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)

  # Mesa's software GL driver is opened with dlopen and brings LLVM with it, whose thread-local
  # data then lives in dynamically allocated TLS. The leak checker of this toolchain (GCC 12's)
  # records such a block by guessing at a header in front of it; for LLVM's block the guess can
  # read bytes that are no header and record a range starting near address 0x1000 (seen: "DTLS 13
  # at 0x106a-0x180000216c", module 13 being libLLVM, on the main thread with no other thread
  # left), and the check at exit crashes scanning it ("Tracer caught signal 11"), depending on
  # where the heap puts the block. Every executable of this build therefore links the driver's
  # LLVM library: loaded at start-up, its TLS is part of the static block, which the checker scans
  # like any other, so nothing goes unscanned.
  file(GLOB soft_gl_drivers /usr/lib/*/dri/swrast_dri.so /usr/lib/dri/swrast_dri.so
       /usr/lib64/dri/swrast_dri.so)
  if(soft_gl_drivers)
    list(GET soft_gl_drivers 0 soft_gl_driver)
    execute_process(COMMAND ldd ${soft_gl_driver} OUTPUT_VARIABLE soft_gl_libraries ERROR_QUIET)
    string(REGEX MATCH "=> ([^ \t\n]*libLLVM[^ \t\n]*)" llvm_match "${soft_gl_libraries}")
    if(CMAKE_MATCH_1)
      message(STATUS "Sanitizer build: the GL driver's ${CMAKE_MATCH_1} is loaded at start-up")
      add_link_options(LINKER:--push-state,--no-as-needed ${CMAKE_MATCH_1} LINKER:--pop-state)
    endif()
  endif()
endif()
