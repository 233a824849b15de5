# The calculator's dialog and message boxes are the kit's; its listings' dialog side is shared with the other symmetry program.
target_link_libraries(vx_opcalq PUBLIC vx_window_common vx_kit)
