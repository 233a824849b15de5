# Refuses literal slot numbers as indices into the refinement tables of the engine, and literal values of pi and
# of the degree conversions: every slot number is a named constant of engine/run_data/Vardex_Parameter_Slots.hpp,
# every such angle constant one of engine/constants/Vardex_Constants.hpp, whose rounded forms the engine's results
# depend on. Run as cmake -DENGINE_DIR=<engine folder> -P <this file>; lists each offending line as file:line and
# fails when there is any.
if(NOT ENGINE_DIR)
  message(FATAL_ERROR "slot_literals: ENGINE_DIR is not set")
endif()

set(definitions "run_data/Vardex_Parameter_Slots.hpp")
set(constants "constants/Vardex_Constants.hpp")
# The arrays indexed by slot numbers: the tables of values, codes and parameter numbers, the shifts and sigmas of
# the update and the slot readers of the profile routines, with a literal index alone or with an offset (Val(6),
# Glb(13 + j), Val(2 * n + 83)); a two-index table such as the domain codes, Code(1, n), is no slot table.
set(offset " *[0-9]+ *([-+*] *[A-Za-z0-9_ ]+)*")
set(tables "Val|Code|Num|Glb|Glb_Code|Glb_Num|Slot_Shift|Slot_Sigma|Global_Shift|Global_Sigma|val|halve")
# The derivative helpers of the profile routines take the slot first and its value after it.
set(helpers "slot|global|gadd")
set(literal "(^|[^A-Za-z0-9_])((${tables})\\(${offset}\\)|(${helpers})\\(${offset},)")
# Pi, its multiples and the degree conversions written out (3.14159..., 6.28318..., 57.2957..., 0.0174532...,
# 114.5915...), or pi made at run time.
set(angle "(^|[^0-9.])(3\\.14159|6\\.28318|57\\.29|0\\.01745|114\\.591)|acos\\( *-1")

file(GLOB_RECURSE sources "${ENGINE_DIR}/*.cpp" "${ENGINE_DIR}/*.hpp")
list(SORT sources)
set(found 0)
set(angles 0)
foreach(source ${sources})
  file(RELATIVE_PATH rel "${ENGINE_DIR}" "${source}")
  if(rel STREQUAL definitions)
    continue()
  endif()
  get_filename_component(folder "${ENGINE_DIR}" NAME)
  file(READ "${source}" text)
  # One list element per line: characters that a CMake list would treat specially are masked first.
  string(REPLACE "\\" "@BS@" text "${text}")
  string(REPLACE ";" "@SC@" text "${text}")
  string(REPLACE "[" "@LB@" text "${text}")
  string(REPLACE "]" "@RB@" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    # Comments and string literals say what they like.
    string(REGEX REPLACE "//.*$" "" code "${line}")
    string(REGEX REPLACE "\"[^\"]*\"" "\"\"" code "${code}")
    set(kind "")
    if(code MATCHES "${literal}")
      set(kind found)
    elseif(NOT rel STREQUAL constants AND code MATCHES "${angle}")
      set(kind angles)
    endif()
    if(kind)
      string(STRIP "${line}" shown)
      string(REPLACE "@SC@" ";" shown "${shown}")
      string(REPLACE "@LB@" "[" shown "${shown}")
      string(REPLACE "@RB@" "]" shown "${shown}")
      string(REPLACE "@BS@" "\\\\" shown "${shown}")
      message(STATUS "${folder}/${rel}:${number}: ${shown}")
      math(EXPR ${kind} "${${kind}} + 1")
    endif()
  endforeach()
endforeach()

if(found GREATER 0 OR angles GREATER 0)
  message(FATAL_ERROR "slot_literals: ${found} line(s) index a refinement table by a literal slot number, "
                      "use the constants of engine/${definitions}; ${angles} line(s) write out pi or a degree "
                      "conversion, use the constants of engine/${constants}")
endif()
message(STATUS "slot_literals: no literal slot numbers or angle constants in ${ENGINE_DIR}")
