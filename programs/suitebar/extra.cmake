# The toolbar's window, dialogs, boxes and the programs it starts are the kit's.
target_link_libraries(vx_suitebar PUBLIC vx_kit)
