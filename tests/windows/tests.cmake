# Windows only, beside the tests of tests/windows/tst_*.cpp: what those need
# besides, and the installer's test.

# The programs' resources, read through the version library.
target_link_libraries(tst_windows_resources PRIVATE version)
target_compile_definitions(tst_windows_resources PRIVATE TOLLENDAR_VERSION="${PROJECT_VERSION}")
