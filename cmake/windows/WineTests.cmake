# Every test program of the cross build runs under Wine, in a prefix of the
# build folder, through the runner made here (CTest's cross-compiling emulator).
include("${CMAKE_CURRENT_LIST_DIR}/Runtime.cmake")

set(TOLLENDAR_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine")

# The test programs load Qt from its own folder, the rest from the tool chain's.
get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(qt_bin_dir "${qt_core_dll}" DIRECTORY)
set(wine_path "Z:${qt_bin_dir}")
tollendar_windows_runtime_dlls(runtime_dlls)
foreach(dll IN LISTS runtime_dlls)
  get_filename_component(dir "${dll}" DIRECTORY)
  list(APPEND wine_path "Z:${dir}")
endforeach()
list(REMOVE_DUPLICATES wine_path)
set(TOLLENDAR_WINE_PATH "${wine_path}") # WINEPATH's separator is CMake's list separator

# Qt's offscreen platform on Windows finds fonts in one folder only: the
# window's substitutes of this machine.
set(TOLLENDAR_WINE_FONTS "${CMAKE_BINARY_DIR}/fonts")
file(GLOB test_fonts /usr/share/fonts/truetype/liberation/LiberationSans-*.ttf
                     /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf)
file(COPY ${test_fonts} DESTINATION "${TOLLENDAR_WINE_FONTS}")

configure_file("${CMAKE_CURRENT_LIST_DIR}/wine-run.in" "${CMAKE_BINARY_DIR}/wine-run" @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_BINARY_DIR}/wine-run")

# Paths built into the tests are seen through Wine's drive Z:, the root of this machine.
set(TOLLENDAR_TEST_ROOT "Z:")
set(TOLLENDAR_TEST_FIXTURES wine)
