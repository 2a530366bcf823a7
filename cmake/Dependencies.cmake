# Boost (headers only) and GoogleTest/GoogleMock, from Debian's packages.
#
# The Boost headers are reached through a folder that holds nothing but a link to
# /usr/include/boost, so that a cross build sees Boost and not the host's other headers.

find_path(TARN_BOOST_ROOT boost/statechart/state_machine.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(TARN_BOOST_INCLUDE ${CMAKE_BINARY_DIR}/boost-include)
file(MAKE_DIRECTORY ${TARN_BOOST_INCLUDE})
file(CREATE_LINK ${TARN_BOOST_ROOT}/boost ${TARN_BOOST_INCLUDE}/boost SYMBOLIC)

add_library(tarn_boost_headers INTERFACE)
target_include_directories(tarn_boost_headers SYSTEM INTERFACE ${TARN_BOOST_INCLUDE})
add_library(tarn::boost_headers ALIAS tarn_boost_headers)

find_package(Threads REQUIRED)

if(CMAKE_CROSSCOMPILING)
    # Debian ships GoogleTest's sources; build them with the cross compiler.
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
    add_library(tarn_gtest INTERFACE)
    target_link_libraries(tarn_gtest INTERFACE gmock_main)
else()
    find_package(GTest REQUIRED)
    add_library(tarn_gtest INTERFACE)
    target_link_libraries(tarn_gtest INTERFACE GTest::gmock GTest::gtest GTest::gmock_main Threads::Threads)
endif()
add_library(tarn::gtest ALIAS tarn_gtest)
