# Third-party code built with the cross compiler: SQLite (amalgamation fetched and
# checked by scripts/setup.sh), Boost.Regex (header-only) and GoogleTest. None of it
# gets the project's warning flags.
set(VOS_DEPS_DIR "${PROJECT_SOURCE_DIR}/deps" CACHE PATH "Folder of fetched third-party sources")

# SQLite, thread-safe, as a static library.
set(VOS_SQLITE_DIR "${VOS_DEPS_DIR}/sqlite3")
if(NOT EXISTS "${VOS_SQLITE_DIR}/sqlite3.c")
  message(FATAL_ERROR "SQLite amalgamation missing in ${VOS_SQLITE_DIR}: run scripts/setup.sh")
endif()
add_library(sqlite3 STATIC "${VOS_SQLITE_DIR}/sqlite3.c")
target_include_directories(sqlite3 SYSTEM PUBLIC "${VOS_SQLITE_DIR}")
target_compile_definitions(sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION)
target_compile_options(sqlite3 PRIVATE -w)

# Boost.Regex is header-only. Only the boost/ tree is shown to the cross compiler:
# the rest of /usr/include belongs to the build machine.
set(VOS_BOOST_HEADERS "/usr/include/boost" CACHE PATH "Folder of the Boost headers")
if(NOT EXISTS "${VOS_BOOST_HEADERS}/regex.hpp")
  message(FATAL_ERROR "Boost.Regex headers missing in ${VOS_BOOST_HEADERS}: run scripts/setup.sh")
endif()
set(boost_view "${CMAKE_BINARY_DIR}/boost-include")
file(MAKE_DIRECTORY "${boost_view}")
file(CREATE_LINK "${VOS_BOOST_HEADERS}" "${boost_view}/boost" SYMBOLIC)
add_library(boost_regex INTERFACE)
target_include_directories(boost_regex SYSTEM INTERFACE "${boost_view}")

# GoogleTest from Debian's sources.
if(VOS_BUILD_TESTS)
  set(VOS_GTEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest sources")
  if(NOT EXISTS "${VOS_GTEST_SOURCE}/CMakeLists.txt")
    message(FATAL_ERROR "GoogleTest sources missing in ${VOS_GTEST_SOURCE}: run scripts/setup.sh")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory("${VOS_GTEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
endif()
