# The libraries of the Windows build, static but for OpenAL Soft (OpenAL32.dll, shipped beside
# zorvane.exe), built with the toolchain file of this folder's windows preset, the one the game's
# windows preset uses (cmake/mingw-w64-x86_64.cmake). Installed stripped.
if(NOT CMAKE_TOOLCHAIN_FILE)
    message(FATAL_ERROR "The Windows libraries need the mingw-w64 toolchain file (the windows preset)")
endif()
set(common
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DZORVANE_WINDOWS_PREFIX=${prefix}
    -DCMAKE_INSTALL_PREFIX=${prefix} -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=OFF)
zorvane_debian_suites(bookworm trixie)
set(install INSTALL_COMMAND ${CMAKE_COMMAND} --install <BINARY_DIR> --strip)

zorvane_debian_project(freetype PACKAGE freetype SUITE bookworm ${install}
    CMAKE_ARGS ${common} -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON
               -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON)
zorvane_debian_project(ogg PACKAGE libogg SUITE bookworm ${install}
    CMAKE_ARGS ${common} -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF)
zorvane_debian_project(vorbis PACKAGE libvorbis SUITE bookworm DEPENDS ogg ${install}
    CMAKE_ARGS ${common})
# Without the stack protector and fortify off, linking SFML's audio fails on __stack_chk_fail.
zorvane_debian_project(flac PACKAGE flac SUITE bookworm DEPENDS ogg ${install}
    CMAKE_ARGS ${common} -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF -DWITH_OGG=ON
               -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF
               -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF)
zorvane_debian_project(box2d PACKAGE box2d SUITE bookworm ${install}
    CMAKE_ARGS ${common} -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF
               -DBOX2D_BUILD_DOCS=OFF)
# From trixie's source package: bookworm's is still listed, but its tarball is gone from the
# archive.
zorvane_debian_project(openal PACKAGE openal-soft SUITE trixie ${install}
    CMAKE_ARGS ${common} -DLIBTYPE=SHARED -DALSOFT_UTILS=OFF -DALSOFT_EXAMPLES=OFF
               -DALSOFT_TESTS=OFF -DALSOFT_INSTALL_EXAMPLES=OFF -DALSOFT_INSTALL_UTILS=OFF
               -DALSOFT_NO_CONFIG_UTIL=ON)
# SFML with audio, linked to the libraries above. Its installed config, which finds SFML's
# libraries for a static link, names them as on a case-blind file system (SfmlConfigCase.cmake
# spells them as mingw-w64 does).
zorvane_debian_project(sfml PACKAGE libsfml SUITE bookworm DEPENDS freetype vorbis flac openal
    ${install}
    CMAKE_ARGS ${common} -DSFML_USE_SYSTEM_DEPS=ON -DSFML_BUILD_NETWORK=OFF
               -DSFML_BUILD_EXAMPLES=OFF -DSFML_BUILD_DOC=OFF)
ExternalProject_Add_Step(sfml case
    COMMAND ${CMAKE_COMMAND} -DFILE=${prefix}/lib/cmake/SFML/SFMLConfigDependencies.cmake
            -P ${CMAKE_CURRENT_LIST_DIR}/SfmlConfigCase.cmake
    DEPENDEES install)

# GoogleTest from Debian's own source of it (the googletest package).
ExternalProject_Add(googletest
    PREFIX ${CMAKE_BINARY_DIR}/googletest
    SOURCE_DIR /usr/src/googletest
    CMAKE_ARGS ${common} -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
    ${install}
    LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)
