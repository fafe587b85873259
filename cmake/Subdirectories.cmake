# vos_add_existing_subdirectories(<dir>...): add each folder that has a CMakeLists.txt.
# Folders fill in one by one; a folder without a build file yet is passed over.
function(vos_add_existing_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
