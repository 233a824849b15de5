# The editor's window, its message boxes and the run of the data-reduction engine are the kit's.
target_link_libraries(vx_ghkltrim PUBLIC vx_window_common vx_kit)
