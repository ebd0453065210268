# Checks the package's changelog or AppStream metadata with the tool Debian or a software centre
# would use, without building the package:
#   cmake -DTOOL=dpkg-parsechangelog|appstreamcli -DSOURCE_DIR=... -DBINARY_DIR=...
#         -DVERSION=... -DMAINTAINER=... -P check_metadata.cmake
# It checks the files this build configured from NEWS, and files made the same way from a NEWS of
# two versions whose items hold the characters that XML and CMake lists treat specially.
# Prints "SKIPPED:" when the tool is not installed (the package's own check installs it).
cmake_minimum_required(VERSION 3.25)
include(${SOURCE_DIR}/cmake/news.cmake)

find_program(tool_path ${TOOL})
if(NOT tool_path)
  message("SKIPPED: ${TOOL} is not installed")
  return()
endif()

set(fixture_dir ${BINARY_DIR}/package/test-${TOOL})
file(MAKE_DIRECTORY ${fixture_dir})
kv20_read_news(${SOURCE_DIR}/tests/package/NEWS.two-versions)
kv20_news_debian_changelog(changelog kv20 "Test Person <test@example.org>")
file(WRITE ${fixture_dir}/changelog "${changelog}")
kv20_news_appstream_releases(KV20_RELEASES "    ")
set(KV20_LICENSE LicenseRef-proprietary)
set(KV20_COPYRIGHT_YEARS 2026-2027)
configure_file(${SOURCE_DIR}/src/host/org.kv20sim.KV20.metainfo.xml.in
               ${fixture_dir}/org.kv20sim.KV20.metainfo.xml @ONLY)

# Runs the tool; any complaint on its error output fails the check, since dpkg-parsechangelog
# only warns about a badly formed line and goes on.
function(run out)
  execute_process(COMMAND ${tool_path} ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE stdout
                  ERROR_VARIABLE stderr)
  if(NOT status EQUAL 0 OR NOT stderr STREQUAL "")
    message(FATAL_ERROR "${TOOL} ${ARGN} failed (${status}):\n${stdout}${stderr}")
  endif()
  set(${out} "${stdout}" PARENT_SCOPE)
endfunction()

function(expect what actual expected)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${what}: expected '${expected}', got '${actual}'")
  endif()
endfunction()

# Each entry's field, entry 0 the newest.
function(changelog_field out file entry field)
  run(value -l ${file} --offset ${entry} --count 1 -S ${field})
  string(STRIP "${value}" value)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

if(TOOL STREQUAL "dpkg-parsechangelog")
  set(built ${BINARY_DIR}/package/changelog)
  changelog_field(value ${built} 0 Version)
  expect("${built}: version" "${value}" "${VERSION}")
  changelog_field(value ${built} 0 Maintainer)
  expect("${built}: maintainer" "${value}" "${MAINTAINER}")
  changelog_field(value ${built} 0 Source)
  expect("${built}: source" "${value}" "kv20")

  set(cases
      "0|2.0|Mon, 01 Mar 2027 00:00:00 +0000"
      "1|1.9|Fri, 27 Feb 2026 00:00:00 +0000")
  foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 entry)
    list(GET fields 1 version)
    list(GET fields 2 date)
    changelog_field(value ${fixture_dir}/changelog ${entry} Version)
    expect("entry ${entry}: version" "${value}" "${version}")
    changelog_field(value ${fixture_dir}/changelog ${entry} Date)
    expect("entry ${entry}: date" "${value}" "${date}")
  endforeach()
  changelog_field(value ${fixture_dir}/changelog 0 Changes)
  string(CONCAT items "  * Speeds in knots & km/h; the <unit> menu [new] says \"all three\".\n"
                      "  * A second item that runs on\n    over two lines.")
  string(FIND "${value}" "${items}" found)
  if(found LESS 0)
    message(FATAL_ERROR "the items of 2.0 did not come through as written:\n${value}")
  endif()
elseif(TOOL STREQUAL "appstreamcli")
  # appstreamcli fails on errors and warnings; its infos and pedantic hints pass.
  foreach(metainfo ${BINARY_DIR}/package/org.kv20sim.KV20.metainfo.xml
                   ${fixture_dir}/org.kv20sim.KV20.metainfo.xml)
    run(report validate --no-net ${metainfo})
    message("${metainfo}:\n${report}")
  endforeach()
  file(READ ${BINARY_DIR}/package/org.kv20sim.KV20.metainfo.xml built)
  if(NOT built MATCHES "<release version=\"${VERSION}\" date=\"[0-9-]+\">")
    message(FATAL_ERROR "the metainfo has no release ${VERSION}")
  endif()
  file(READ ${fixture_dir}/org.kv20sim.KV20.metainfo.xml fixture)
  string(FIND "${fixture}" "<li>Speeds in knots &amp; km/h; the &lt;unit&gt; menu [new] says"
         found)
  if(found LESS 0)
    message(FATAL_ERROR "the escaped item of 2.0 is not in the fixture's metainfo")
  endif()
else()
  message(FATAL_ERROR "TOOL must be dpkg-parsechangelog or appstreamcli, not '${TOOL}'")
endif()
