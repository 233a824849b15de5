# The viewer draws and asks through the kit; the Fourier program it runs is a process of its own, never linked.
target_link_libraries(vx_densovue PUBLIC vx_kit)
# The drawing half lives in plot/ beside the rest of the viewer and is reached by its headers' plain names.
target_include_directories(vx_densovue PUBLIC ${CMAKE_CURRENT_LIST_DIR}/plot)
