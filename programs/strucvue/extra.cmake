# The viewer draws with OpenGL and GLU through the kit, which brings both; its core (hull/, scene/) links neither.
target_link_libraries(vx_strucvue PUBLIC vx_kit)
# The scene file's editor keeps an edited text as every window program does.
target_link_libraries(vx_strucvue PUBLIC vx_window_common)
