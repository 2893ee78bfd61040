# The include check: the table in ARCHITECTURE.md is exactly what the production code in core/,
# cli/, shim/ and gui/ includes. Every `#include "..."` must be one that the table allows, and
# every allowance must be used by at least one include of its row. Run as `cmake -DROOT=<repo> -P
# check_includes.cmake`; it lists every violation and fails when there is one.
#
# The table's rows read "| `folder` | job | `allowed`, `allowed`... |". A file belongs to the row
# with the longest folder that holds it. An include resolves as the compiler finds it: beside the
# including file, then in its program's src/, then in core/src/. It is allowed when the file it
# names belongs to the includer's own row, to a row the includer lists, or is a file the includer
# lists. An entry ending in "/*" stands for every row below that folder. Tests (*_test.cpp) and
# the testing/ folders may include anything; nothing else may include them.
#
# The rows are in layer order: a row may allow only rows listed above it, so the table itself
# holds no cycle. An entry counts as the row that holds it, "/*" as every row it stands for.

cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  get_filename_component(ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

set(table_file "${ROOT}/ARCHITECTURE.md")
file(STRINGS "${table_file}" table_lines REGEX "^\\| `[^`]+` \\|")
set(rows)
foreach(line IN LISTS table_lines)
  if(NOT line MATCHES "^\\| `([^`]+)` \\|[^|]*\\|(.*)\\|$")
    message(FATAL_ERROR "ARCHITECTURE.md: cannot read the table row: ${line}")
  endif()
  set(folder "${CMAKE_MATCH_1}")
  string(REGEX MATCHALL "`[^`]+`" entries "${CMAKE_MATCH_2}")
  list(TRANSFORM entries REPLACE "`" "")
  list(APPEND rows "${folder}")
  set("allowed_${folder}" "${entries}")
endforeach()
if(NOT rows)
  message(FATAL_ERROR "ARCHITECTURE.md holds no include table")
endif()

set(violations)

# Every folder the table names exists, unless its whole program is still to come.
foreach(folder IN LISTS rows)
  string(REGEX MATCH "^[^/]+" program "${folder}")
  if(EXISTS "${ROOT}/${program}" AND NOT IS_DIRECTORY "${ROOT}/${folder}")
    list(APPEND violations "ARCHITECTURE.md names ${folder}, which does not exist")
  endif()
endforeach()

# The row a repository path belongs to (empty when none): the longest folder that holds it.
function(row_of path out)
  set(best "")
  foreach(folder IN LISTS rows)
    string(FIND "${path}/" "${folder}/" at)
    string(LENGTH "${folder}" length)
    string(LENGTH "${best}" best_length)
    if(at EQUAL 0 AND length GREATER best_length)
      set(best "${folder}")
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# The entries of a row that allow the file `target` of row `target_row` (none: not allowed).
function(allowing_entries row target target_row out)
  set(found)
  foreach(entry IN LISTS "allowed_${row}")
    if(entry STREQUAL target OR entry STREQUAL target_row)
      list(APPEND found "${entry}")
    elseif(entry MATCHES "^(.*)/\\*$")
      string(FIND "${target_row}/" "${CMAKE_MATCH_1}/" at)
      if(at EQUAL 0)
        list(APPEND found "${entry}")
      endif()
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The rows an entry of the table allows: the row that holds a file or folder, every row at or
# below the folder of an entry ending in "/*".
function(rows_of_entry entry out)
  if(entry MATCHES "^(.*)/\\*$")
    set(found)
    foreach(folder IN LISTS rows)
      string(FIND "${folder}/" "${CMAKE_MATCH_1}/" at)
      if(at EQUAL 0)
        list(APPEND found "${folder}")
      endif()
    endforeach()
  else()
    row_of("${entry}" found)
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Every allowance points up the table.
set(position 0)
foreach(row IN LISTS rows)
  foreach(entry IN LISTS "allowed_${row}")
    rows_of_entry("${entry}" allowed_rows)
    foreach(allowed IN LISTS allowed_rows)
      list(FIND rows "${allowed}" allowed_position)
      if(allowed_position GREATER position)
        list(APPEND violations
          "ARCHITECTURE.md lets ${row} include ${entry}, but ${allowed} is listed after ${row}")
      endif()
    endforeach()
  endforeach()
  math(EXPR position "${position} + 1")
endforeach()

set(checked 0)
foreach(program core cli shim gui)
  if(NOT IS_DIRECTORY "${ROOT}/${program}/src")
    continue()
  endif()
  file(GLOB_RECURSE sources RELATIVE "${ROOT}"
    "${ROOT}/${program}/src/*.cpp" "${ROOT}/${program}/src/*.hpp" "${ROOT}/${program}/src/*.h")
  foreach(source IN LISTS sources)
    if(source MATCHES "_test\\.cpp$" OR source MATCHES "/testing/")
      continue()
    endif()
    math(EXPR checked "${checked} + 1")
    row_of("${source}" row)
    if(row STREQUAL "")
      list(APPEND violations "${source}: its folder has no row in the table")
      continue()
    endif()
    get_filename_component(here "${source}" DIRECTORY)
    file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" name "${line}")
      set(target "")
      foreach(base "${here}" "${program}/src" "core/src")
        if(target STREQUAL "" AND EXISTS "${ROOT}/${base}/${name}")
          file(RELATIVE_PATH target "${ROOT}" "${ROOT}/${base}/${name}")
        endif()
      endforeach()
      if(target STREQUAL "")
        list(APPEND violations "${source} includes \"${name}\", which names no file")
        continue()
      endif()
      if(target MATCHES "/testing/")
        list(APPEND violations "${source} includes \"${name}\": production code never includes testing/")
        continue()
      endif()
      row_of("${target}" target_row)
      if(target_row STREQUAL row)
        continue()
      endif()
      allowing_entries("${row}" "${target}" "${target_row}" entries)
      list(APPEND "used_${row}" ${entries})
      if(NOT entries)
        if(target_row STREQUAL "")
          set(target_row "no row")
        endif()
        list(APPEND violations
          "${source} includes \"${name}\" (${target_row}), which ${row} may not include")
      endif()
    endforeach()
  endforeach()
endforeach()

# Every allowance is used: the table says no more than the code does.
foreach(row IN LISTS rows)
  foreach(entry IN LISTS "allowed_${row}")
    if(NOT entry IN_LIST "used_${row}")
      list(APPEND violations "ARCHITECTURE.md lets ${row} include ${entry}, which none of its files does")
    endif()
  endforeach()
endforeach()

if(violations)
  list(LENGTH violations count)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "${count} problem(s) with the layers of ARCHITECTURE.md:\n  ${text}")
endif()
message(STATUS "include check: ${checked} files follow ARCHITECTURE.md")
