# `cpack` (run in the build folder) makes a Debian package of what `cmake --install` installs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME jigsaw)
set(CPACK_PACKAGE_VENDOR "The Jigsaw developers")
set(CPACK_PACKAGE_CONTACT "The Jigsaw developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "jigsaw-puzzle game: put pictures back together from pieces that snap into place")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The library packages the binary needs: worked out from the binary when dpkg-shlibdeps is
# there (package dpkg-dev), else the ones of Debian 12.
find_program(JIGSAW_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(JIGSAW_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libsdl2-2.0-0, libsdl2-image-2.0-0, libsdl2-mixer-2.0-0, libjsoncpp25, libgles2, libegl1")
endif()
include(CPack)
