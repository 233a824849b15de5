# The simulator shows its errors in the kit's message boxes.
target_link_libraries(vx_diffsim PUBLIC vx_window_common vx_kit)
