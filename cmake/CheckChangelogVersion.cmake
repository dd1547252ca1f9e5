# cmake -DCHANGELOG=debian/changelog -DNEWS=CHANGELOG.md -DVERSION=x.y.z -P CheckChangelogVersion.cmake
# Fails unless the newest entry of debian/changelog, and the newest heading of CHANGELOG.md, are
# release VERSION, the one project() declares: the package, the metainfo, the manual page and
# the changelog a reader sees would otherwise tell different versions.
include(${CMAKE_CURRENT_LIST_DIR}/DebianChangelog.cmake)
zorvane_read_changelog(${CHANGELOG})
if(NOT ZORVANE_CHANGELOG_VERSION STREQUAL VERSION)
    message(FATAL_ERROR "debian/changelog's newest entry is ${ZORVANE_CHANGELOG_VERSION}, "
                        "project() says ${VERSION}")
endif()
# CHANGELOG.md's first "## " heading is its newest release: "## X.Y.Z (YYYY-MM-DD)".
file(STRINGS ${NEWS} headings REGEX "^## " ENCODING UTF-8)
list(GET headings 0 newest)
if(NOT newest STREQUAL "## ${VERSION} (${ZORVANE_RELEASE_DATE})")
    message(FATAL_ERROR "CHANGELOG.md's newest heading is \"${newest}\", but the release is "
                        "${VERSION} of ${ZORVANE_RELEASE_DATE}")
endif()
message(STATUS "project(), debian/changelog and CHANGELOG.md agree on ${VERSION} (${ZORVANE_RELEASE_DATE})")
