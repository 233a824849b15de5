# cifconv fills the engine's run data and writes the control file through the engine's own writer.
target_link_libraries(vx_cifconv PUBLIC vardex_engine vardex_console)
