# The absences program's dialog, message boxes and "Info Window" are the kit's.
target_link_libraries(vx_absenta PUBLIC vx_window_common vx_kit)
