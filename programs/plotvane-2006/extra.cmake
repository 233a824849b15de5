# The plotting program draws through the kit. Its main-window routines are defined at link time: until the main
# window is built, the recorder below defines them, noting each call for the tests, and the program links it too.
target_link_libraries(vx_plotvane-2006 PUBLIC vx_kit)
get_target_property(vx_plotvane_sources vx_plotvane-2006 SOURCES)
list(FILTER vx_plotvane_sources EXCLUDE REGEX ".*/window_record/.*")
set_property(TARGET vx_plotvane-2006 PROPERTY SOURCES ${vx_plotvane_sources})
add_library(vx_plotvane_window_record OBJECT ${CMAKE_CURRENT_LIST_DIR}/window_record/vanex_window_record.cpp)
target_link_libraries(vx_plotvane_window_record PUBLIC vx_plotvane-2006)
target_link_libraries(plotvane-2006 PRIVATE vx_plotvane_window_record)
# The peak fits take their peak shapes from the engine's profile module. The engine's front-end routines are the
# console's, as in cifconv; the shapes never call them.
target_link_libraries(vx_plotvane-2006 PUBLIC vardex_engine)
target_sources(vx_plotvane-2006 INTERFACE $<TARGET_OBJECTS:vardex_console>)
