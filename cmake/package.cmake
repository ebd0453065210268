# The Debian package: cpack --preset deb after cmake --build --preset package (./package.sh does
# both). It holds what the install rules put under the prefix: the program, its desktop entry,
# AppStream metadata, icon and manual page, the FlightGear protocol file, and the changelog and
# copyright file that Debian asks of every package.
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/news.cmake)

# Who answers for the package. The environment variable of the same name wins at package time, so
# a rebuild by someone else carries their address without touching the cache.
set(KV20_MAINTAINER "KV-20 simulator team <kv20-team@example.org>"
    CACHE STRING "Maintainer of the Debian package, 'Name <address>'")
set(KV20_PACKAGE_MAINTAINER "${KV20_MAINTAINER}")
if(NOT "$ENV{KV20_MAINTAINER}" STREQUAL "")
  set(KV20_PACKAGE_MAINTAINER "$ENV{KV20_MAINTAINER}")
endif()
if(NOT KV20_PACKAGE_MAINTAINER MATCHES "^[^<>@,]*[^<>@, ] <[^<>@ ,]+@[^<>@ ,]+\\.[^<>@ ,]+>$")
  message(FATAL_ERROR "KV20_MAINTAINER must read 'Full Name <user@domain>', "
                      "not '${KV20_PACKAGE_MAINTAINER}'")
endif()

set(kv20_package_dir ${CMAKE_BINARY_DIR}/package)

# Written as given (no second pass of variable expansion over text that came from files), and
# only when it changed.
function(kv20_write_file path content)
  file(WRITE ${path}.new "${content}")
  file(COPY_FILE ${path}.new ${path} ONLY_IF_DIFFERENT)
  file(REMOVE ${path}.new)
endfunction()

kv20_read_news(${PROJECT_SOURCE_DIR}/NEWS)
list(GET KV20_NEWS_VERSIONS 0 kv20_news_version)
if(NOT kv20_news_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "NEWS starts at ${kv20_news_version} but the project is at "
                      "${PROJECT_VERSION}: add an entry for ${PROJECT_VERSION} at its top")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/NEWS)

# Debian's changelog, compressed the way lintian checks for (-9, no name or time in the header).
kv20_news_debian_changelog(kv20_changelog kv20 "${KV20_PACKAGE_MAINTAINER}")
kv20_write_file(${kv20_package_dir}/changelog "${kv20_changelog}")
execute_process(
  COMMAND gzip -9nc ${kv20_package_dir}/changelog
  OUTPUT_FILE ${kv20_package_dir}/changelog.gz
  COMMAND_ERROR_IS_FATAL ANY)

# The copyright file in Debian's machine-readable format. No licence has been granted yet; once
# a licence file is added, its text goes into the copyright file and KV20_LICENSE names it.
list(LENGTH KV20_NEWS_VERSIONS kv20_news_count)
math(EXPR kv20_oldest_index "${kv20_news_count} - 1")
string(SUBSTRING "${KV20_NEWS_${kv20_oldest_index}_DATE}" 0 4 kv20_first_year)
string(SUBSTRING "${KV20_NEWS_0_DATE}" 0 4 kv20_last_year)
set(KV20_COPYRIGHT_YEARS ${kv20_first_year})
if(NOT kv20_last_year STREQUAL kv20_first_year)
  set(KV20_COPYRIGHT_YEARS "${kv20_first_year}-${kv20_last_year}")
endif()

set(KV20_LICENSE "LicenseRef-proprietary" CACHE STRING
    "SPDX identifier of the licence in LICENSE; LicenseRef-proprietary while none is granted")
# The glob is checked again at every build, so a licence file that appears reconfigures.
file(GLOB kv20_license_files CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/LICENSE.* ${PROJECT_SOURCE_DIR}/COPYING)
list(SORT kv20_license_files)
list(LENGTH kv20_license_files kv20_license_count)
if(kv20_license_count GREATER 1)
  message(FATAL_ERROR "More than one licence file: ${kv20_license_files}: keep one")
endif()
if(kv20_license_count EQUAL 0)
  if(NOT KV20_LICENSE STREQUAL "LicenseRef-proprietary")
    message(FATAL_ERROR "KV20_LICENSE is ${KV20_LICENSE} but there is no LICENSE file with its "
                        "text: add one, or leave KV20_LICENSE at LicenseRef-proprietary")
  endif()
  string(CONCAT kv20_license_text
      " No licence has been granted yet: the KV-20 simulator team reserves all\n"
      " rights in this software.")
else()
  set(kv20_license_file ${kv20_license_files})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${kv20_license_file})
  if(KV20_LICENSE STREQUAL "LicenseRef-proprietary")
    message(WARNING "${kv20_license_file} is there but KV20_LICENSE still says "
                    "LicenseRef-proprietary: set it to the licence's SPDX identifier")
  endif()
  # Each line of the text indented by one space, an empty one written as " .".
  file(READ ${kv20_license_file} kv20_license_text)
  string(REGEX REPLACE "[ \t\r]+\n" "\n" kv20_license_text "${kv20_license_text}")
  string(REGEX REPLACE "\n+$" "" kv20_license_text "${kv20_license_text}")
  string(REPLACE "\n" "\n " kv20_license_text " ${kv20_license_text}")
  string(REPLACE "\n \n" "\n .\n" kv20_license_text "${kv20_license_text}")
  string(REPLACE "\n \n" "\n .\n" kv20_license_text "${kv20_license_text}")
endif()
kv20_write_file(${kv20_package_dir}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: kv20

Files: *
Copyright: ${KV20_COPYRIGHT_YEARS} KV-20 simulator team
License: ${KV20_LICENSE}
${kv20_license_text}

Files: src/host/org.kv20sim.KV20.metainfo.xml.in
Copyright: ${KV20_COPYRIGHT_YEARS} KV-20 simulator team
License: CC0-1.0
 On Debian systems, the complete text of the CC0 1.0 Universal licence can be
 found in /usr/share/common-licenses/CC0-1.0.
")

install(FILES ${kv20_package_dir}/changelog.gz ${kv20_package_dir}/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# AppStream metadata for software centres; its releases are NEWS's versions.
kv20_news_appstream_releases(KV20_RELEASES "    ")
set(KV20_METAINFO ${kv20_package_dir}/org.kv20sim.KV20.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/src/host/org.kv20sim.KV20.metainfo.xml.in ${KV20_METAINFO}
               @ONLY)
if(KV20_HOST)
  install(FILES ${KV20_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kv20)
set(CPACK_PACKAGE_VENDOR "KV-20 simulator team")
set(CPACK_PACKAGE_CONTACT "${KV20_PACKAGE_MAINTAINER}")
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
