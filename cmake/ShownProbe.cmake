# The probe that reports a window program's first shown main window and ends
# it (bench/startup/shownprobe.cpp), so that the program timed or tested is
# the one built. One module, loaded either way: preloaded (LD_PRELOAD), or as
# a Qt generic plug-in, by the program itself when started with
# QT_QPA_GENERIC_PLUGINS=shownprobe and TOLLENDAR_SHOWN_PROBE_PATH on
# QT_PLUGIN_PATH. The benchmark and the tests both include this.
set(TOLLENDAR_SHOWN_PROBE_PATH "${CMAKE_BINARY_DIR}/probes")
if(NOT TARGET shown-probe)
  add_library(shown-probe MODULE "${CMAKE_SOURCE_DIR}/bench/startup/shownprobe.cpp")
  target_link_libraries(shown-probe PRIVATE Qt6::Widgets)
  # Qt looks for generic plug-ins in the folder "generic" of each plug-in path.
  set_target_properties(shown-probe PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${TOLLENDAR_SHOWN_PROBE_PATH}/generic")
endif()
