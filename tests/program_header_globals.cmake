# No mutable namespace-scope variable in any header under programs/: clang-tidy's check of such variables over the
# units that compile each program's headers on their own, several at a time, and one line for each variable found.
# A program of PENDING is not checked yet, and a variable of its headers met through another program's is not listed.
# Arguments (-D): CLANG_TIDY, the program; BUILD_DIR, the tree with compile_commands.json and tests/header_check;
# PENDING, the programs left out ("|" between names); JOBS, the clang-tidy processes at a time.
cmake_minimum_required(VERSION 3.25)

if(NOT CLANG_TIDY OR NOT EXISTS "${CLANG_TIDY}")
  message(FATAL_ERROR "clang-tidy not found (the package clang-tidy; `make deps` installs it)")
endif()
if(NOT EXISTS "${BUILD_DIR}/compile_commands.json")
  message(FATAL_ERROR "no compile_commands.json in ${BUILD_DIR}")
endif()
string(REPLACE "|" ";" pending "${PENDING}")

set(units "")
set(checked "")
file(GLOB programs RELATIVE "${BUILD_DIR}/tests/header_check/programs" "${BUILD_DIR}/tests/header_check/programs/*")
foreach(program ${programs})
  if(program IN_LIST pending OR NOT IS_DIRECTORY "${BUILD_DIR}/tests/header_check/programs/${program}")
    continue()
  endif()
  file(GLOB_RECURSE program_units "${BUILD_DIR}/tests/header_check/programs/${program}/*.cpp")
  list(APPEND units ${program_units})
  list(APPEND checked ${program})
endforeach()
if(NOT units)
  message(FATAL_ERROR "no header unit of a checked program under ${BUILD_DIR}/tests/header_check/programs")
endif()
list(JOIN units "\n" unit_lines)
file(WRITE "${BUILD_DIR}/program_header_globals_units.txt" "${unit_lines}\n")

execute_process(
  COMMAND xargs -P ${JOBS} -n 8 "${CLANG_TIDY}" -p "${BUILD_DIR}" --quiet
          "--checks=-*,cppcoreguidelines-avoid-non-const-global-variables" "--header-filter=.*/programs/.*"
  INPUT_FILE "${BUILD_DIR}/program_header_globals_units.txt"
  WORKING_DIRECTORY "${BUILD_DIR}"
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE status)

# file:line:column: warning: variable 'name' ...; the file is kept from programs/ on.
string(REPLACE ";" "\\;" out "${out}")
string(REPLACE "\n" ";" lines "${out}")
set(found "")
foreach(line ${lines})
  if(NOT line MATCHES "^(.*/)?(programs/([^/]+)/[^:]+):([0-9]+):[0-9]+: warning: variable '([^']+)'.*\\[cppcoreguidelines-avoid-non-const-global-variables\\]")
    continue()
  endif()
  set(file "${CMAKE_MATCH_2}")
  set(owner "${CMAKE_MATCH_3}")
  set(at "${CMAKE_MATCH_4}")
  set(variable "${CMAKE_MATCH_5}")
  if(owner IN_LIST pending)
    continue()
  endif()
  list(APPEND found "${file}:${at}: mutable namespace-scope variable '${variable}'")
endforeach()
list(REMOVE_DUPLICATES found)
list(SORT found)
list(LENGTH units unit_count)
string(REPLACE ";" " " checked_text "${checked}")
if(found)
  list(LENGTH found count)
  list(JOIN found "\n" found_text)
  message("${found_text}")
  message(FATAL_ERROR "${count} mutable variable(s) in the headers of: ${checked_text} (a constant is inline constexpr; "
                      "state is a value passed or an owned record)")
endif()
# A clang-tidy that could not read a unit (a missing database entry, an error in the unit) may hide its warnings:
# it fails the case.
if(NOT status EQUAL 0)
  message(FATAL_ERROR "clang-tidy failed (status ${status}):\n${out}\n${err}")
endif()
message("no mutable variable in the headers of: ${checked_text} (${unit_count} units)")
