# The viewer draws and asks through the kit; the Fourier program it runs is a process of its own, never linked.
target_link_libraries(vx_densovue PUBLIC vx_kit)
