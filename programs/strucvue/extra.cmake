# The viewer draws with OpenGL and GLU through the kit, which brings both; its core (hull/, scene/) links neither.
target_link_libraries(vx_strucvue PUBLIC vx_kit)
