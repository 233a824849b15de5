# The plotting program draws through the kit. Its main-window routines are defined at link time: the program links
# the main window's own (window/), the data layer's tests link the recorder below in their place, which notes each
# call for them.
target_link_libraries(vx_plotvane-2006 PUBLIC vx_kit vx_window_common)
set(vx_plotvane_window_sources
    ${CMAKE_CURRENT_LIST_DIR}/window/vanex_win_root_dispatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/vanex_menu_states.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/vanex_start_screen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/vanex_graphics.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/vanex_graphics_2d.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/vanex_graphics_highlights.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/vanex_graphics_export.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/vanex_graphics_grid.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/vanex_graphics_contour.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/vanex_graphics_3d.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/vanex_plot_pending.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/vanex_win_qvprf.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/vanex_win_root_mouse.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/vanex_win_root_mouse_refl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/vanex_win_root_mouse_modes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/vanex_win_root_mouse_scaling.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/vanex_win_root_mouse_views.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/vanex_win_root_commands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/vanex_win_root_commands_calc.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/vanex_win_root_programs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window/vanex_preferences_dialog.cpp)
# The secondary windows (the 3-D model, the 2-D detector viewer, the generic graphs) draw through the main window's
# routines and grid and open its preferences: they belong to the window's library.
file(GLOB_RECURSE vx_plotvane_viewer_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/viewers/*.cpp)
list(APPEND vx_plotvane_window_sources ${vx_plotvane_viewer_sources})
get_target_property(vx_plotvane_sources vx_plotvane-2006 SOURCES)
list(FILTER vx_plotvane_sources EXCLUDE REGEX ".*/window_record/.*")
list(REMOVE_ITEM vx_plotvane_sources ${vx_plotvane_window_sources})
set_property(TARGET vx_plotvane-2006 PROPERTY SOURCES ${vx_plotvane_sources})
add_library(vx_plotvane_window_record OBJECT ${CMAKE_CURRENT_LIST_DIR}/window_record/vanex_window_record.cpp)
target_link_libraries(vx_plotvane_window_record PUBLIC vx_plotvane-2006)
add_library(vx_plotvane_window OBJECT ${vx_plotvane_window_sources})
target_link_libraries(vx_plotvane_window PUBLIC vx_plotvane-2006)
target_link_libraries(plotvane-2006 PRIVATE vx_plotvane_window)
# The peak fits of the core take their peak shapes from the engine's profile module. The engine's front-end routines
# are the console's, as in cifconv; the shapes never call them. They go into the programs and tests that link the
# core, not into the libraries between, so that each process holds one copy.
target_link_libraries(vx_plotvane-2006_core PUBLIC vardex_engine)
target_sources(vx_plotvane-2006_core
               INTERFACE $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:$<TARGET_OBJECTS:vardex_console>>)
