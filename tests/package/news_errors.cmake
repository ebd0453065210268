# A NEWS file that cannot make a sound changelog stops the configuration with a message naming
# the line and what is wrong with it:  cmake -DSOURCE_DIR=... -DBINARY_DIR=... -P news_errors.cmake
cmake_minimum_required(VERSION 3.25)

set(work ${BINARY_DIR}/package/test-news-errors)
file(MAKE_DIRECTORY ${work})
file(WRITE ${work}/read.cmake
     "include(${SOURCE_DIR}/cmake/news.cmake)\nkv20_read_news(\${NEWS})\n")

set(item "  * Something changed.\n")
set(long_line "  * ")
foreach(i RANGE 19)
  string(APPEND long_line "word ")
endforeach()
# Each case: a NEWS text, then what the error must say.
set(cases
    "${item}" "NEWS:1: an item before the first version line"
    "1.6 (2026-12-16)\n" "version 1.6 has no items"
    "1.6 (2026-12-16)\n1.5 (2026-12-01)\n${item}" "NEWS:2: version 1.6 has no items"
    "1.5 (2026-12-01)\n${item}1.6 (2026-12-16)\n${item}" "NEWS:3: 1.6 comes after 1.5: newest first"
    "1.6 (2026-12-01)\n${item}1.5 (2026-12-16)\n${item}"
    "NEWS:3: 1.5 is dated after 1.6: newest first"
    "1.6 (2026-13-01)\n${item}" "NEWS:1: 2026-13-01 is not a date"
    "1.6 (16.12.2026)\n${item}" "NEWS:1: expected 'VERSION (YYYY-MM-DD)'"
    "1.6 (2026-12-16)\n * one space short\n" "NEWS:2: expected"
    "1.6 (2026-12-16)\n${item}${long_line}\n" "NEWS:3: longer than 80 characters"
    "\n\n" "no version in it"
    "1.6 (2026-12-16)\n      continued before any item\n" "NEWS:2: expected")
set(failures "")
while(cases)
  list(POP_FRONT cases news expected)
  file(WRITE ${work}/NEWS "${news}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DNEWS=${work}/NEWS -P ${work}/read.cmake
                  RESULT_VARIABLE status ERROR_VARIABLE stderr OUTPUT_QUIET)
  string(REPLACE "${work}/" "" stderr "${stderr}")
  string(REGEX REPLACE "[ \n]+" " " stderr "${stderr}")
  string(FIND "${stderr}" "${expected}" found)
  if(status EQUAL 0 OR found LESS 0)
    string(APPEND failures "NEWS '${news}': expected an error saying '${expected}', "
                           "got (${status}) '${stderr}'\n")
  endif()
endwhile()

# A well-formed file passes, blank lines and all.
file(WRITE ${work}/NEWS "\n1.6 (2026-12-16)\n${item}    continued.\n\n1.5 (2026-12-01)\n${item}")
execute_process(COMMAND ${CMAKE_COMMAND} -DNEWS=${work}/NEWS -P ${work}/read.cmake
                RESULT_VARIABLE status ERROR_VARIABLE stderr)
if(NOT status EQUAL 0)
  string(APPEND failures "a well-formed NEWS was refused: ${stderr}\n")
endif()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
