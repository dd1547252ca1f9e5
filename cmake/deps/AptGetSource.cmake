# apt-get on a private state (see DebianSourceProject.cmake), in script mode:
#   cmake -DAPT_STATE=DIR -DSUITES="bookworm;trixie" -P AptGetSource.cmake
#       writes DIR's deb-src list (the main component of SUITES) and updates its package lists
#   cmake -DAPT_STATE=DIR -DPACKAGE=P -DSUITE=S -DSOURCE_DIR=SRC -P AptGetSource.cmake
#       fetches source package P of S into the current folder and unpacks it as SRC
set(apt apt-get -q
    -o Dir::Etc::SourceList=${APT_STATE}/sources.list -o Dir::Etc::SourceParts=${APT_STATE}/none
    -o Dir::State::Lists=${APT_STATE}/lists -o Dir::Cache=${APT_STATE}/cache)
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(uid STREQUAL "0")
    # Downloads into our own folders, which apt's unprivileged user may not write.
    list(APPEND apt -o APT::Sandbox::User=root)
endif()

if(NOT DEFINED PACKAGE)
    # The archive the machine's apt uses for its own release's main component: no file names a
    # mirror.
    file(STRINGS /etc/os-release codename REGEX "^VERSION_CODENAME=")
    string(REPLACE "VERSION_CODENAME=" "" codename "${codename}")
    execute_process(COMMAND apt-get indextargets --format "$(RELEASE) $(COMPONENT) $(REPO_URI)"
                            "Created-By: Packages"
                    OUTPUT_VARIABLE targets COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCH "(^|\n)${codename} main ([^\n]+)" found "${targets}")
    if(NOT found)
        message(FATAL_ERROR "The machine's apt sources have no Debian archive for "
                            "'${codename}' with the main component.")
    endif()
    string(REGEX REPLACE "/$" "" mirror "${CMAKE_MATCH_2}")
    set(keyring /usr/share/keyrings/debian-archive-keyring.gpg)
    file(MAKE_DIRECTORY ${APT_STATE}/lists/partial ${APT_STATE}/cache/archives/partial)
    file(WRITE ${APT_STATE}/sources.list "")
    foreach(suite IN LISTS SUITES)
        file(APPEND ${APT_STATE}/sources.list "deb-src [signed-by=${keyring}] ${mirror} ${suite} main\n")
    endforeach()
    execute_process(COMMAND ${apt} update COMMAND_ERROR_IS_FATAL ANY)
    return()
endif()

execute_process(COMMAND ${apt} source --download-only ${PACKAGE}/${SUITE} COMMAND_ERROR_IS_FATAL ANY)
file(GLOB dsc ${PACKAGE}_*.dsc)
list(LENGTH dsc count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "Expected one ${PACKAGE}_*.dsc in ${CMAKE_CURRENT_BINARY_DIR}, found '${dsc}'")
endif()
# dpkg-source unpacks into a folder it makes; ExternalProject has made an empty one.
file(REMOVE_RECURSE ${SOURCE_DIR})
execute_process(COMMAND dpkg-source -x ${dsc} ${SOURCE_DIR} COMMAND_ERROR_IS_FATAL ANY)
