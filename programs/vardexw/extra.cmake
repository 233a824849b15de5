# The window program holds the whole engine, with its own front-end routines in place of the console's, and the kit.
target_link_libraries(vx_vardexw PUBLIC vardex_engine vx_kit)
