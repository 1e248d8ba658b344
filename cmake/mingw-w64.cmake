# Windows programs from Debian's mingw-w64 (posix threads, for std::thread and std::mutex), for
# the target that MINGW_TRIPLE names; the toolchain files beside this one set it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)
# Libraries built for Windows elsewhere (the Qt for Windows) are named by CMAKE_PREFIX_PATH, and
# searched as roots beside the mingw-w64 one.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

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
