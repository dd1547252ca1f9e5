# zorvane_debian_project(NAME PACKAGE package SUITE suite [DEPENDS targets...]
#                        [<any other ExternalProject_Add options>])
#
# An ExternalProject whose source is Debian's source package PACKAGE of SUITE, fetched with
# apt-get source (which checks it against the archive's signed index) and unpacked with its
# Debian patches applied. Its steps log into its folder, and a failing step prints its log.
#
# apt runs on a private state in apt/ (a deb-src list, package lists and cache of its own), so the
# machine's apt configuration stays as it is and fetching sources needs no root; the list names
# the archive the machine's own apt sources use (AptGetSource.cmake).
include(ExternalProject)

set(zorvane_apt_state ${CMAKE_BINARY_DIR}/apt)
set(zorvane_apt_script ${CMAKE_CURRENT_LIST_DIR}/AptGetSource.cmake)

# zorvane_debian_suites(SUITE...): the suites the projects fetch from. One update of their lists
# for every project, before any of them fetches its source.
function(zorvane_debian_suites)
    add_custom_command(OUTPUT ${zorvane_apt_state}/updated
                       COMMAND ${CMAKE_COMMAND} -DAPT_STATE=${zorvane_apt_state}
                               "-DSUITES=${ARGN}" -P ${zorvane_apt_script}
                       COMMAND ${CMAKE_COMMAND} -E touch ${zorvane_apt_state}/updated
                       COMMENT "Updating the deb-src lists of ${ARGN}"
                       VERBATIM)
    add_custom_target(debian_source_lists DEPENDS ${zorvane_apt_state}/updated)
endfunction()

function(zorvane_debian_project name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "PACKAGE;SUITE" "DEPENDS")
    ExternalProject_Add(${name}
        PREFIX ${CMAKE_BINARY_DIR}/${name}
        DOWNLOAD_COMMAND ${CMAKE_COMMAND} -DAPT_STATE=${zorvane_apt_state} -DPACKAGE=${arg_PACKAGE}
                         -DSUITE=${arg_SUITE} -DSOURCE_DIR=<SOURCE_DIR> -P ${zorvane_apt_script}
        DEPENDS debian_source_lists ${arg_DEPENDS}
        LOG_DOWNLOAD ON LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON
        ${arg_UNPARSED_ARGUMENTS})
endfunction()
