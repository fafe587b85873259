# vos_add_subdirectories(<dir>...): add each folder. A folder named here without a
# build file is a mistake, never a folder still to come: it stops the configuration
# instead of leaving its sources out of the build unnoticed.
function(vos_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(NOT EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${dir} has no CMakeLists.txt")
    endif()
    add_subdirectory(${dir})
  endforeach()
endfunction()
