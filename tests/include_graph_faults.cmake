# The include-graph check itself: it refuses a tree whose folders include each other, go against its declared
# order or use another folder's internal header or a write view of the run data or arrays they do not own,
# naming the faults, and passes a tree whose folders include only downwards.
# Run as: cmake -DCHECK=<include_graph.cmake> -DWORK_DIR=<scratch folder> -P include_graph_faults.cmake
# With -DREAL_TREE=<folder> -DORDER=<its declared order> [-DROOMS_PENDING=<its pending rooms>], it proves instead that the check refuses a copy of
# that real tree with one include added from its lowest folder to its highest.
# With -DPROGRAMS_DIR=<programs/> and the declared orders DENSOVUE_ORDER, STRUCVUE_ORDER and PLOTVANE_ORDER, it also
# proves that the check refuses copies of those program trees with one include added each: a loop closed through a
# header that the viewer's files at the top reach by its bare name in plot/, the kit's GL in a folder of the structure
# viewer's core, and a tool file at the top of the plotting program including its main window.

function(write_tree root)
  file(REMOVE_RECURSE "${root}")
  set(files ${ARGN})
  while(files)
    list(POP_FRONT files name text)
    file(WRITE "${root}/${name}" "${text}\n")
  endwhile()
endfunction()

function(run_check root order out_code out_text)
  # A fourth argument names the rooms whose loops are pending; a real tree's copy keeps the tree's own.
  set(pending "${ROOMS_PENDING}")
  if(ARGC GREATER 4)
    set(pending "${ARGV4}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DTREE_DIR=${root}" "-DORDER=${order}" "-DROOMS_PENDING=${pending}"
                          -P "${CHECK}"
                  RESULT_VARIABLE code OUTPUT_VARIABLE text ERROR_VARIABLE text)
  # The message text is wrapped by CMake; join its lines before looking for a phrase.
  string(REGEX REPLACE "[ \t]*\n[ \t]*" " " text "${text}")
  set(${out_code} "${code}" PARENT_SCOPE)
  set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

function(expect text phrase)
  string(FIND "${text}" "${phrase}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "expected '${phrase}' in the check's report:\n${text}")
  endif()
endfunction()

# A copy of the tree at source, passed as it is, then refused with one include added from its lowest folder to a
# header of its highest; the highest folder's headers may lie in folders of its own (app/shell/...).
function(expect_back_edge_refused source order)
  get_filename_component(name "${source}" NAME)
  set(copy "${WORK_DIR}/include_graph_${name}_back_edge")
  file(REMOVE_RECURSE "${copy}")
  file(MAKE_DIRECTORY "${copy}")
  file(COPY "${source}/" DESTINATION "${copy}" FILES_MATCHING PATTERN "*.hpp" PATTERN "*.cpp")
  run_check("${copy}" "${order}" code text)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "the check refused the copy of ${name}/ before any edit:\n${text}")
  endif()
  string(REPLACE "<" ";" levels "${order}")
  list(GET levels 0 bottom)
  list(GET levels -1 top)
  string(REGEX REPLACE "^[ ]*([^ ,]+).*" "\\1" bottom "${bottom}")
  string(REGEX REPLACE "^[ ]*([^ ,]+).*" "\\1" top "${top}")
  file(GLOB_RECURSE top_headers RELATIVE "${copy}" "${copy}/${top}/*.hpp")
  if(NOT top_headers)
    message(FATAL_ERROR "${top}/, the highest folder of ${name}/, holds no header to include")
  endif()
  list(SORT top_headers)
  list(GET top_headers 0 header)
  file(WRITE "${copy}/${bottom}/Back_Edge.cpp" "#include \"${header}\"\n")
  run_check("${copy}" "${order}" code text)
  if(code EQUAL 0)
    message(FATAL_ERROR "the check passed ${name}/ with ${bottom}/ including ${header}:\n${text}")
  endif()
  expect("${text}" "${bottom}/Back_Edge.cpp includes ${header}, not below ${bottom}/ in the declared order")
  file(REMOVE_RECURSE "${copy}")
endfunction()

if(REAL_TREE)
  expect_back_edge_refused("${REAL_TREE}" "${ORDER}")
  return()
endif()

# A copy of the program tree at source (with its list of core folders), passed as it is, then refused once the line
# text is added to the end of its file, with phrase in the report.
function(expect_added_include_refused source order file text phrase)
  get_filename_component(name "${source}" NAME)
  # Under the tree's own name, which names its main file.
  set(copy "${WORK_DIR}/include_graph_added_include/${name}")
  file(REMOVE_RECURSE "${copy}")
  file(MAKE_DIRECTORY "${copy}")
  file(COPY "${source}/" DESTINATION "${copy}" FILES_MATCHING PATTERN "*.hpp" PATTERN "*.cpp" PATTERN "core_folders")
  run_check("${copy}" "${order}" code text_before)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "the check refused the copy of ${name}/ before any edit:\n${text_before}")
  endif()
  file(APPEND "${copy}/${file}" "\n${text}\n")
  run_check("${copy}" "${order}" code report)
  if(code EQUAL 0)
    message(FATAL_ERROR "the check passed ${name}/ with ${file} holding ${text}:\n${report}")
  endif()
  expect("${report}" "${phrase}")
  file(REMOVE_RECURSE "${WORK_DIR}/include_graph_added_include")
endfunction()

if(PROGRAMS_DIR)
  # The viewer's files at the top reach plot/ by bare names: the first such include, closed into a loop by an
  # include of the top file's header from the plot module.
  set(tree "${PROGRAMS_DIR}/densovue")
  file(GLOB top_sources RELATIVE "${tree}" "${tree}/*.cpp")
  list(SORT top_sources)
  set(loop_top "")
  foreach(src ${top_sources})
    string(REGEX REPLACE "\\.cpp$" "" top_module "${src}")
    if(NOT EXISTS "${tree}/${top_module}.hpp")
      continue()
    endif()
    file(STRINGS "${tree}/${src}" lines REGEX "^#include \"[^/\"]+\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" named "${line}")
      string(REGEX REPLACE "\\.hpp$" "" plot_module "${named}")
      if(EXISTS "${tree}/plot/${named}" AND EXISTS "${tree}/plot/${plot_module}.cpp" AND NOT EXISTS "${tree}/${named}")
        set(loop_top "${top_module}")
        set(loop_plot "${plot_module}")
        break()
      endif()
    endforeach()
    if(loop_top)
      break()
    endif()
  endforeach()
  if(NOT loop_top)
    message(FATAL_ERROR "densovue/ has no file at its top that includes a plot/ module by its bare name")
  endif()
  expect_added_include_refused("${tree}" "${DENSOVUE_ORDER}" "plot/${loop_plot}.cpp" "#include \"${loop_top}.hpp\""
                               "room loop ${loop_top} <-> plot/${loop_plot}: ${loop_top}.cpp:")

  # Every folder of the structure viewer's core keeps off GL, not only one named core.
  set(tree "${PROGRAMS_DIR}/strucvue")
  file(GLOB scene_sources RELATIVE "${tree}" "${tree}/scene/*.cpp")
  list(SORT scene_sources)
  list(GET scene_sources 0 scene_file)
  expect_added_include_refused("${tree}" "${STRUCVUE_ORDER}" "${scene_file}" "#include <GL/gl.h>"
                               "${scene_file} includes GL/gl.h, which a core does not reach")

  # The plotting program's tool files at the top stand below its main window.
  set(tree "${PROGRAMS_DIR}/plotvane-2006")
  file(GLOB top_sources RELATIVE "${tree}" "${tree}/vanex_*.cpp")
  list(SORT top_sources)
  list(REMOVE_ITEM top_sources "vanex_main.cpp")
  list(GET top_sources 0 tool_file)
  file(GLOB window_headers RELATIVE "${tree}" "${tree}/window/*.hpp")
  list(SORT window_headers)
  list(GET window_headers 0 window_header)
  expect_added_include_refused("${tree}" "${PLOTVANE_ORDER}" "${tool_file}" "#include \"${window_header}\""
                               "${tool_file} includes ${window_header}, not below the files at the top of the tree in the declared order")
  return()
endif()

# low and high include each other; side uses low's internal header and write views it does not own, as the
# structure factors the set-up's; the program at the top includes any folder.
set(faulty "${WORK_DIR}/include_graph_faulty")
write_tree("${faulty}"
  "low/Low.hpp" "#pragma once"
  "low/Low.cpp" "#include \"high/High.hpp\"\n#include \"low/Low_internal.hpp\""
  "low/Low_internal.hpp" "#pragma once"
  "high/High.hpp" "#include \"low/Low.hpp\""
  "side/Side.cpp" "  #  include \"low/Low_internal.hpp\"\n#include \"high/High.hpp\"\n#include \"run_data/Vardex_Run_Data_update.hpp\"\n#include \"dimensions/Vardex_Dimensions_update.hpp\""
  "run_data/Vardex_Run_Data_update.hpp" "#pragma once"
  "dimensions/Vardex_Dimensions_update.hpp" "#pragma once"
  "structure_factors/Kernel.cpp" "#include \"run_data/Vardex_Run_Data_setup.hpp\"\n#include \"dimensions/Vardex_Dimensions_setup.hpp\""
  "run_data/Vardex_Run_Data_setup.hpp" "#pragma once"
  "dimensions/Vardex_Dimensions_setup.hpp" "#pragma once"
  "main.cpp" "#include \"side/Side.hpp\"")
run_check("${faulty}" "" code text)
if(code EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with an include cycle:\n${text}")
endif()
expect("${text}" "include cycle high -> low -> high: high/High.hpp includes low/Low.hpp low/Low.cpp includes high/High.hpp")
expect("${text}" "side/Side.cpp includes low/Low_internal.hpp, internal to low/")
expect("${text}" "side/Side.cpp includes run_data/Vardex_Run_Data_update.hpp, a write view of the run data that side/ does not own")
expect("${text}" "side/Side.cpp includes dimensions/Vardex_Dimensions_update.hpp, a write view of the run arrays that side/ does not own")
# The structure factors run in every cycle: the set-up's records and arrays are not theirs to write.
expect("${text}" "structure_factors/Kernel.cpp includes run_data/Vardex_Run_Data_setup.hpp, a write view of the run data that structure_factors/ does not own")
expect("${text}" "structure_factors/Kernel.cpp includes dimensions/Vardex_Dimensions_setup.hpp, a write view of the run arrays that structure_factors/ does not own")

# An include of a library family that shares its folder name with one of the tree (rt/) is no edge.
set(sound "${WORK_DIR}/include_graph_sound")
write_tree("${sound}"
  "low/Low.hpp" "#include \"rt/text.hpp\""
  "rt/Local.hpp" "#include \"low/Low.hpp\""
  "low/Low.cpp" "#include \"low/Low_internal.hpp\""
  "low/Low_internal.hpp" "#include \"low/Low.hpp\""
  "mid/Mid.hpp" "#pragma once"
  "mid/Mid.cpp" "#include \"low/Low.hpp\""
  "side/Side.hpp" "#pragma once"
  "side/Side.cpp" "#include \"low/Low.hpp\""
  "high/High.cpp" "#include \"mid/Mid.hpp\"\n#include \"side/Side.hpp\"\n#include \"mid/Mid.hpp\""
  "run_data/Vardex_Run_Data_update.hpp" "#pragma once"
  "update/Update.cpp" "#include \"run_data/Vardex_Run_Data_update.hpp\"")
run_check("${sound}" "" code text)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the check refused a tree that includes only downwards:\n${text}")
endif()
expect("${text}" "folders of include_graph_sound/ from the bottom up: low, run_data < mid, rt, side, update < high")

# The same tree against a declared order: sound as declared with its levels; refused where the order puts mid
# beside side and low above it, and where it leaves out a folder.
run_check("${sound}" "low, run_data < mid, rt, side, update < high" code text)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the check refused a tree that follows its declared order:\n${text}")
endif()
run_check("${sound}" "run_data < mid, side < low, rt < high" code text)
if(code EQUAL 0)
  message(FATAL_ERROR "the check passed a tree against its declared order:\n${text}")
endif()
expect("${text}" "mid/Mid.cpp includes low/Low.hpp, not below mid/ in the declared order")
expect("${text}" "rt/Local.hpp includes low/Low.hpp, not below rt/ in the declared order")
expect("${text}" "update/ is a folder of include_graph_sound/ that the declared order does not name")

# Folders within folders belong to the top one, the application's as the calculator's app/shell and app/keywords:
# their files include each other freely, an include from a lower folder into them is refused, and so is one from
# them into a folder the order puts beside or above their top folder.
set(nested "${WORK_DIR}/include_graph_nested")
write_tree("${nested}"
  "low/Low.hpp" "#pragma once"
  "mid/Mid.hpp" "#include \"low/Low.hpp\""
  "app/shell/Shell.hpp" "#include \"app/keywords/Batch.hpp\""
  "app/keywords/Batch.hpp" "#pragma once"
  "app/shell/Tools.hpp" "#pragma once"
  "app/keywords/Batch.cpp" "#include \"app/shell/Tools.hpp\"\n#include \"mid/deep/Deep.hpp\""
  "mid/deep/Deep.hpp" "#include \"mid/Mid.hpp\""
  "main.cpp" "#include \"app/shell/Shell.hpp\"")
run_check("${nested}" "low < mid < app" code text)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the check refused a tree of nested folders that includes only downwards:\n${text}")
endif()
expect("${text}" "folders of include_graph_nested/ from the bottom up: low < mid < app")
expect_back_edge_refused("${nested}" "low < mid < app")
file(WRITE "${nested}/mid/deep/Up.cpp" "#include \"app/keywords/Batch.hpp\"\n")
run_check("${nested}" "low < mid < app" code text)
if(code EQUAL 0)
  message(FATAL_ERROR "the check passed a nested folder including the folder above it:\n${text}")
endif()
expect("${text}" "mid/deep/Up.cpp includes app/keywords/Batch.hpp, not below mid/ in the declared order")
expect("${text}" "include cycle app -> mid -> app")

# A program's core includes the library and its own folder only: the kit, Qt, GL and the window layer at the top of
# the tree are refused, whatever the include's quotes; the same names outside core/ are the window layer's own.
set(core "${WORK_DIR}/include_graph_core")
write_tree("${core}"
  "core/Data.hpp" "#include <vector>\n#include \"rt/text.hpp\"\n#include \"core/Other.hpp\""
  "core/Other.hpp" "#pragma once"
  "core/Data.cpp" "#include \"kit/kit.hpp\"\n#include <QString>\n# include <GL/gl.h>\n#include \"Window.hpp\""
  "Window.hpp" "#include \"core/Data.hpp\"\n#include \"kit/kit.hpp\""
  "view/View.cpp" "#include <QWidget>\n#include \"core/Data.hpp\"")
run_check("${core}" "core < view" code text)
if(code EQUAL 0)
  message(FATAL_ERROR "the check passed a core that reaches the window layer:\n${text}")
endif()
expect("${text}" "core/Data.cpp includes kit/kit.hpp, which a core does not reach")
expect("${text}" "core/Data.cpp includes QString, which a core does not reach")
expect("${text}" "core/Data.cpp includes GL/gl.h, which a core does not reach")
expect("${text}" "core/Data.cpp includes Window.hpp, of the window layer above core/")
foreach(clean "core/Data.hpp" "view/View.cpp" "Window.hpp")
  string(FIND "${text}" "${clean} includes" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the check refused ${clean}, which may include what it does:\n${text}")
  endif()
endforeach()
file(WRITE "${core}/core/Data.cpp" "#include \"core/Data.hpp\"\n")
run_check("${core}" "core < view" code text)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the check refused a core that includes the library and itself only:\n${text}")
endif()
# Modules (rooms: A.cpp, A.hpp, A_internal.hpp) that include each other are refused inside one folder and at the top
# of the tree, where no folder edge shows them, naming each include with its line: a pair, and a ring of three
# through an internal header and an include of a header beside its includer. A module's own files, and modules
# that include only downwards, are no loop; a pending room lets the rings through it pass, reported.
set(rooms "${WORK_DIR}/include_graph_rooms")
write_tree("${rooms}"
  "A.hpp" "#pragma once"
  "A.cpp" "#include \"A.hpp\"\n#include \"B.hpp\""
  "B.hpp" "#include \"low/F.hpp\""
  "B.cpp" "#include \"A.hpp\""
  "low/C.hpp" "#pragma once"
  "low/C_internal.hpp" "#include \"low/C.hpp\""
  "low/C.cpp" "#include \"low/C_internal.hpp\"\n\n#include \"low/D.hpp\""
  "low/D.hpp" "#pragma once"
  "low/D.cpp" "// the next module\n#include \"E.hpp\""
  "low/E.hpp" "#include \"low/F.hpp\""
  "low/E.cpp" "#include \"low/C_internal.hpp\""
  "low/F.hpp" "#pragma once"
  "low/F_internal.hpp" "#include \"low/F.hpp\""
  "low/F.cpp" "#include \"low/F_internal.hpp\"\n#include \"low/F.hpp\"")
run_check("${rooms}" "low" code text)
if(code EQUAL 0)
  message(FATAL_ERROR "the check passed a tree whose modules include each other:\n${text}")
endif()
expect("${text}" "room loop A <-> B: A.cpp:2 includes B.hpp B.cpp:1 includes A.hpp")
expect("${text}" "room loop low/C -> low/D -> low/E -> low/C: low/C.cpp:3 includes low/D.hpp low/D.cpp:2 includes low/E.hpp low/E.cpp:1 includes low/C_internal.hpp")
string(FIND "${text}" "low/F" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the check named a module that is in no loop:\n${text}")
endif()
run_check("${rooms}" "low" code text "B|low/D")
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the check refused module loops through pending rooms:\n${text}")
endif()
expect("${text}" "room loop A <-> B, pending on B")
run_check("${rooms}" "low" code text "A|low/F")
if(code EQUAL 0)
  message(FATAL_ERROR "the check passed a module loop through no pending room:\n${text}")
endif()
expect("${text}" "room loop low/C -> low/D -> low/E -> low/C")
expect("${text}" "low/F is in no room loop now; take it off the pending list")
file(REMOVE_RECURSE "${faulty}" "${sound}" "${nested}" "${core}" "${rooms}")
