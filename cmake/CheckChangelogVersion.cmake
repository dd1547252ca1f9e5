# cmake -DCHANGELOG=debian/changelog -DVERSION=x.y.z -P CheckChangelogVersion.cmake
# Fails unless the newest changelog entry is release VERSION, the one project() declares: the
# package, the metainfo and the manual page would otherwise tell different versions.
include(${CMAKE_CURRENT_LIST_DIR}/DebianChangelog.cmake)
zorvane_read_changelog(${CHANGELOG})
if(NOT ZORVANE_CHANGELOG_VERSION STREQUAL VERSION)
    message(FATAL_ERROR "debian/changelog's newest entry is ${ZORVANE_CHANGELOG_VERSION}, "
                        "project() says ${VERSION}")
endif()
message(STATUS "project() and debian/changelog agree on ${VERSION} (${ZORVANE_RELEASE_DATE})")
