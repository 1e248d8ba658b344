# The Windows build: the core and its tests. The run time is linked in statically, so the
# programs start on a bare Windows, and under Wine, without DLLs beside them.
add_link_options(-static)

option(ORVA_WINDOWS_TESTS "Build the core's tests" ON)

enable_testing()
add_subdirectory(card)
add_subdirectory(reader)
if(ORVA_WINDOWS_TESTS)
    add_subdirectory(tests/windows)
endif()
