# The viewer draws through the kit: its error boxes and busy cursor are the kit's, so its library links it.
target_link_libraries(vx_recivue PUBLIC vx_kit)
