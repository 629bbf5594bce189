# Windows only, beside the tests of tests/windows/tst_*.cpp: what those need
# besides, and the installer's test.

# The programs' resources, read through the version library.
target_link_libraries(tst_windows_resources PRIVATE version)
target_compile_definitions(tst_windows_resources PRIVATE TOLLENDAR_VERSION="${PROJECT_VERSION}")

# The installer's test (install.sh): what the shell reads of the installed
# program, and the Linux install test's probe as a plug-in that the installed
# window program loads from outside.
add_executable(winshell windows/winshell.cpp)
target_link_libraries(winshell PRIVATE ole32 uuid msi shell32)
target_link_options(winshell PRIVATE -static) # runs where no tool-chain library is on the path
set_target_properties(winshell PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/windows")
add_library(tollendarprobe MODULE install/probe.cpp windows/probe-plugin.cpp)
target_link_libraries(tollendarprobe PRIVATE Qt6::Widgets)
set_target_properties(tollendarprobe PROPERTIES PREFIX ""
                      LIBRARY_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/windows/plugins/generic")
add_test(NAME windows_installer
         COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/windows/install.sh" "${TOLLENDAR_MSI}" "${TOLLENDAR_WINDOWS_STAGE}"
                 $<TARGET_FILE:winshell> "${CMAKE_CURRENT_BINARY_DIR}/windows/plugins"
                 "${TOLLENDAR_MSI_UPGRADE_CODE}" "${TOLLENDAR_MSI_VERSION}"
                 "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.1" "${TOLLENDAR_MSI_SCRIPT}" ${TOLLENDAR_MSI_COMMAND})
set_tests_properties(windows_installer PROPERTIES TIMEOUT 300)

# Every character of the window, its menus and the About box leaves ink in
# Wine's fonts, on Windows' own platform plug-in (the screenshot tool's check).
set_target_properties(screenshots-tool PROPERTIES EXCLUDE_FROM_ALL OFF)
add_test(NAME windows_glyphs
         COMMAND "${CMAKE_BINARY_DIR}/wine-run" --display $<TARGET_FILE:screenshots-tool> --check -platform windows
         WORKING_DIRECTORY "${TOLLENDAR_BIN_DIR}")
set_tests_properties(windows_glyphs PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED wine)
