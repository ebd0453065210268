# Reads NEWS, the short list of what changed in each version, and writes it as a Debian changelog
# and as AppStream <release> elements, so the package and the software centres say the same.
#
# NEWS holds one entry per version, newest first:
#
#   1.6 (2026-12-16)
#     * What changed, wrapped at 80 columns,
#       continued on lines indented by four spaces.
#
# Blank lines are free. Anything else is an error naming the line, since a badly formed
# changelog would only show up later as a lintian or dpkg-parsechangelog complaint.

# CMake lists split on ';' and do not split inside '[' ... ']', so those three characters are
# swapped for control characters while lines travel as a list, and swapped back on output.
string(ASCII 1 _kv20_semicolon)
string(ASCII 2 _kv20_open)
string(ASCII 3 _kv20_close)

function(_kv20_restore out text)
  string(REPLACE "${_kv20_semicolon}" ";" text "${text}")
  string(REPLACE "${_kv20_open}" "[" text "${text}")
  string(REPLACE "${_kv20_close}" "]" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Day of the week (0 Sunday) by Sakamoto's method: Debian's changelog dates carry it.
function(_kv20_weekday out year month day)
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET offsets ${index} offset)
  if(month LESS 3)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR weekday
       "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day}) % 7")
  set(${out} ${weekday} PARENT_SCOPE)
endfunction()

# kv20_read_news(FILE) sets, in the caller's scope:
#   KV20_NEWS_VERSIONS             the versions, newest first
#   KV20_NEWS_<i>_DATE             YYYY-MM-DD of entry i (0 is the newest)
#   KV20_NEWS_<i>_ITEMS            the number of items of entry i
#   KV20_NEWS_<i>_<j>              item j of entry i, its lines joined by "\n"
function(kv20_read_news file)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${file} is missing: it holds what changed in each version")
  endif()
  file(READ "${file}" content)
  string(REPLACE ";" "${_kv20_semicolon}" content "${content}")
  string(REPLACE "[" "${_kv20_open}" content "${content}")
  string(REPLACE "]" "${_kv20_close}" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")

  set(versions "")
  set(entry -1)
  set(item -1)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(LENGTH "${line}" length)
    if(length GREATER 80)
      message(FATAL_ERROR "${file}:${number}: longer than 80 characters")
    endif()
    if(line MATCHES "^[ \t]*$")
      continue()
    elseif(line MATCHES
           "^([0-9][0-9A-Za-z.+~]*) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
      set(version ${CMAKE_MATCH_1})
      set(date "${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4}")
      if(CMAKE_MATCH_3 LESS 1 OR CMAKE_MATCH_3 GREATER 12 OR CMAKE_MATCH_4 LESS 1
         OR CMAKE_MATCH_4 GREATER 31)
        message(FATAL_ERROR "${file}:${number}: ${date} is not a date")
      endif()
      if(entry GREATER_EQUAL 0)
        if(item LESS 0)
          message(FATAL_ERROR "${file}:${number}: version ${previous_version} has no items")
        endif()
        if(NOT previous_version VERSION_GREATER version)
          message(FATAL_ERROR
            "${file}:${number}: ${version} comes after ${previous_version}: newest first")
        endif()
        if(date STRGREATER previous_date)
          message(FATAL_ERROR
            "${file}:${number}: ${version} is dated after ${previous_version}: newest first")
        endif()
      endif()
      math(EXPR entry "${entry} + 1")
      set(item -1)
      list(APPEND versions ${version})
      set(KV20_NEWS_${entry}_DATE ${date} PARENT_SCOPE)
      set(previous_version ${version})
      set(previous_date ${date})
    elseif(line MATCHES "^  \\* (.*[^ ])$")
      if(entry LESS 0)
        message(FATAL_ERROR "${file}:${number}: an item before the first version line")
      endif()
      math(EXPR item "${item} + 1")
      set(text_${item} "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^    ([^ ].*[^ ]|[^ ])$" AND item GREATER_EQUAL 0)
      string(APPEND text_${item} "\n${CMAKE_MATCH_1}")
    else()
      message(FATAL_ERROR "${file}:${number}: expected 'VERSION (YYYY-MM-DD)', '  * item' or "
                          "a continuation indented by four spaces, got '${line}'")
    endif()
    if(item GREATER_EQUAL 0)
      math(EXPR count "${item} + 1")
      set(KV20_NEWS_${entry}_ITEMS ${count} PARENT_SCOPE)
      set(KV20_NEWS_${entry}_${item} "${text_${item}}" PARENT_SCOPE)
    endif()
  endforeach()
  if(entry LESS 0)
    message(FATAL_ERROR "${file}: no version in it")
  endif()
  if(item LESS 0)
    message(FATAL_ERROR "${file}: version ${previous_version} has no items")
  endif()
  set(KV20_NEWS_VERSIONS ${versions} PARENT_SCOPE)
endfunction()

# The Debian changelog of package PACKAGE signed by MAINTAINER, from what kv20_read_news read.
function(kv20_news_debian_changelog out package maintainer)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(days Sun Mon Tue Wed Thu Fri Sat)
  set(text "")
  set(entry 0)
  foreach(version IN LISTS KV20_NEWS_VERSIONS)
    string(REGEX MATCH "^(....)-(..)-(..)$" unused "${KV20_NEWS_${entry}_DATE}")
    set(year ${CMAKE_MATCH_1})
    math(EXPR month "${CMAKE_MATCH_2}")
    set(day ${CMAKE_MATCH_3})
    _kv20_weekday(weekday ${year} ${month} ${day})
    list(GET days ${weekday} weekday_name)
    math(EXPR month_index "${month} - 1")
    list(GET months ${month_index} month_name)

    string(APPEND text "${package} (${version}) unstable; urgency=medium\n\n")
    math(EXPR last "${KV20_NEWS_${entry}_ITEMS} - 1")
    foreach(item RANGE ${last})
      _kv20_restore(lines "${KV20_NEWS_${entry}_${item}}")
      string(REPLACE "\n" "\n    " lines "${lines}")
      string(APPEND text "  * ${lines}\n")
    endforeach()
    string(APPEND text "\n -- ${maintainer}  ${weekday_name}, ${day} ${month_name} ${year}"
                       " 00:00:00 +0000\n\n")
    math(EXPR entry "${entry} + 1")
  endforeach()
  string(REGEX REPLACE "\n\n$" "\n" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The <release> elements for AppStream's <releases>, newest first, each item a list entry.
function(kv20_news_appstream_releases out indent)
  set(text "")
  set(entry 0)
  foreach(version IN LISTS KV20_NEWS_VERSIONS)
    string(APPEND text
           "${indent}<release version=\"${version}\" date=\"${KV20_NEWS_${entry}_DATE}\">\n"
           "${indent}  <description>\n${indent}    <ul>\n")
    math(EXPR last "${KV20_NEWS_${entry}_ITEMS} - 1")
    foreach(item RANGE ${last})
      _kv20_restore(words "${KV20_NEWS_${entry}_${item}}")
      string(REPLACE "\n" " " words "${words}")
      string(REPLACE "&" "&amp;" words "${words}")
      string(REPLACE "<" "&lt;" words "${words}")
      string(REPLACE ">" "&gt;" words "${words}")
      string(APPEND text "${indent}      <li>${words}</li>\n")
    endforeach()
    string(APPEND text "${indent}    </ul>\n${indent}  </description>\n${indent}</release>\n")
    math(EXPR entry "${entry} + 1")
  endforeach()
  string(REGEX REPLACE "\n$" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
