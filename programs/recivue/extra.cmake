# The viewer draws through the kit: its error boxes and busy cursor are the kit's, so its library links it.
target_link_libraries(vx_recivue PUBLIC vx_kit)
# Its editor windows keep an edited text as every window program does.
target_link_libraries(vx_recivue PUBLIC vx_window_common)
