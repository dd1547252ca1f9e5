# SFML 2.5's installed SFMLConfigDependencies.cmake, as mingw-w64 spells its libraries: the
# OpenGL library "opengl32" where SFML writes "OpenGL32", and OpenAL Soft's "OpenAL32" among the
# names OpenAL is searched by. Leaves the file as it is once made.
#   cmake -DFILE=.../SFMLConfigDependencies.cmake -P SfmlConfigCase.cmake
file(READ ${FILE} text)
string(REPLACE "OpenGL32" "opengl32" text "${text}")
if(NOT text MATCHES "\"OpenAL32\"")
    string(REPLACE "\"openal32\")" "\"openal32\" \"OpenAL32\")" text "${text}")
endif()
file(WRITE ${FILE} "${text}")
