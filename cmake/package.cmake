# The Debian package: cpack --preset deb after cmake --build --preset package (./package.sh does
# both). It holds what the install rules put under the prefix: the program, its desktop entry,
# icon and manual page, and the FlightGear protocol file.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kv20)
set(CPACK_PACKAGE_VENDOR "KV-20 simulator team")
set(CPACK_PACKAGE_CONTACT "KV-20 simulator team")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "simulator of the KV-20 panel airspeed indicator")
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop simulator of the Korvantis Tarsilo KV-20, a small panel-mounted
aircraft airspeed indicator. The instrument's operating logic runs in one
window standing in for its faceplate: alarm lamp, LCD, keys and knob, with the
pressure sensor, the power switch and the serial line beside it.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends is worked out by dpkg-shlibdeps from the libraries the program is linked against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
