# The toolbar's window, dialogs, boxes and the programs it starts are the kit's.
target_link_libraries(vx_suitebar PUBLIC vx_kit)
# The built-in editor keeps an edited text as every window program does.
target_link_libraries(vx_suitebar PUBLIC vx_window_common)
