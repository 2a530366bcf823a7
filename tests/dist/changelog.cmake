# CHANGELOG.md's top entry is the version the build carries.
#   cmake -DCHANGELOG=<CHANGELOG.md> -DVERSION=<version> -P changelog.cmake

file(STRINGS "${CHANGELOG}" headings REGEX "^## ")
list(GET headings 0 top)
if(NOT top STREQUAL "## ${VERSION}")
    message(FATAL_ERROR "CHANGELOG.md's top entry is \"${top}\", but the version is ${VERSION}")
endif()
