# cifconv fills the engine's run data and writes the control file through the engine's own writer. The console's
# front-end routines go into each program and test that links vx_cifconv, as they go into vardexc: a static link
# takes them only from objects it reads after the engine.
target_link_libraries(vx_cifconv PUBLIC vardex_engine)
target_sources(vx_cifconv INTERFACE $<TARGET_OBJECTS:vardex_console>)
