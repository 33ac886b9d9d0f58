if(EMSCRIPTEN)
  # Built for the browser by tools/web.sh into one prefix (CMAKE_PREFIX_PATH); the targets take
  # the names of the system libraries' targets so that the rest of the build is the same.
  find_path(JIGSAW_WEB_INCLUDE SDL2/SDL.h REQUIRED)
  function(jigsaw_web_library target library)
    find_library(JIGSAW_WEB_${target} ${library} REQUIRED)
    add_library(PkgConfig::${target} INTERFACE IMPORTED)
    target_link_libraries(PkgConfig::${target} INTERFACE ${JIGSAW_WEB_${target}} ${ARGN})
    target_include_directories(PkgConfig::${target} INTERFACE ${JIGSAW_WEB_INCLUDE}
                                                              ${JIGSAW_WEB_INCLUDE}/SDL2)
  endfunction()
  jigsaw_web_library(SDL2 SDL2)
  jigsaw_web_library(SDL2_IMAGE SDL2_image PkgConfig::SDL2)
  jigsaw_web_library(SDL2_MIXER SDL2_mixer PkgConfig::SDL2)
  jigsaw_web_library(JSONCPP jsoncpp)
  # The browser's WebGL is GL ES 2.0; emscripten brings its headers and links it itself.
  add_library(PkgConfig::GLESV2 INTERFACE IMPORTED)
  return()
endif()

# System libraries, all from Debian packages (see tools/deps.sh).
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET glesv2)
