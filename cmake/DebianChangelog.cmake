# Reads debian/changelog, the one history of the project's releases. Each upstream release is
# the entry whose version has no "~" suffix (the per-release rebuilds, 1.0.0~deb12 and the like,
# are added at packaging time and are not releases of their own).
#
#   zorvane_read_changelog(FILE)  sets, in the caller's scope:
#     ZORVANE_CHANGELOG_VERSION   the version of the newest entry, with any "~..." suffix cut off
#     ZORVANE_RELEASE_DATE        the date (YYYY-MM-DD) of the newest release
#     ZORVANE_RELEASES_XML        <release> elements for the AppStream metainfo, newest first
function(zorvane_read_changelog file)
    file(STRINGS ${file} lines ENCODING UTF-8)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    set(version "")
    set(newest "")
    set(releases "")
    set(newest_date "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^[a-z0-9][a-z0-9.+-]* \\(([^)]+)\\)")
            set(version ${CMAKE_MATCH_1})
            if(newest STREQUAL "")
                string(REGEX REPLACE "~.*$" "" newest ${version})
            endif()
        elseif(line MATCHES "^ -- .*>  [A-Za-z]+, ([0-9]+) ([A-Za-z]+) ([0-9]+) ")
            if(NOT version MATCHES "~")
                list(FIND months ${CMAKE_MATCH_2} month)
                math(EXPR month "${month} + 1")
                if(month LESS 10)
                    set(month 0${month})
                endif()
                set(day ${CMAKE_MATCH_1})
                if(day LESS 10)
                    set(day 0${day})
                endif()
                set(date ${CMAKE_MATCH_3}-${month}-${day})
                if(newest_date STREQUAL "")
                    set(newest_date ${date})
                endif()
                string(APPEND releases
                       "    <release version=\"${version}\" date=\"${date}\"/>\n")
            endif()
        endif()
    endforeach()
    if(newest STREQUAL "" OR newest_date STREQUAL "")
        message(FATAL_ERROR "${file}: no release entry found")
    endif()
    string(REGEX REPLACE "\n$" "" releases "${releases}")
    set(ZORVANE_CHANGELOG_VERSION ${newest} PARENT_SCOPE)
    set(ZORVANE_RELEASE_DATE ${newest_date} PARENT_SCOPE)
    set(ZORVANE_RELEASES_XML "${releases}" PARENT_SCOPE)
endfunction()
