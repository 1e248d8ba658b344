# The Windows build: the core, orva-card and their tests. The run time is linked in statically,
# so the programs start on a bare Windows, and under Wine, without DLLs beside them.
add_link_options(-static)

option(ORVA_WINDOWS_TESTS "Build the tests" ON)

# The header-only libraries that orva-card uses come from the build machine's packages: a small
# tree of links to just their headers and package files, searched beside the mingw-w64 one, so
# that the rest of the build machine's /usr/include never reaches the cross compiler.
if(CMAKE_HOST_UNIX)
    set(header_only_packages ${CMAKE_BINARY_DIR}/header-only-packages)
    foreach(entry include/CLI include/nlohmann share/cmake/CLI11 share/cmake/nlohmann_json)
        get_filename_component(folder ${header_only_packages}/usr/${entry} DIRECTORY)
        file(MAKE_DIRECTORY ${folder})
        file(CREATE_LINK /usr/${entry} ${header_only_packages}/usr/${entry} SYMBOLIC)
    endforeach()
    list(APPEND CMAKE_FIND_ROOT_PATH ${header_only_packages})
endif()

enable_testing()
add_subdirectory(card)
add_subdirectory(reader)
add_subdirectory(orva-card)
if(ORVA_WINDOWS_TESTS)
    add_subdirectory(tests/windows)
endif()
