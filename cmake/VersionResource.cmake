# vos_add_version_resource(<target> <description>): gives a program or DLL its version
# resource, so that Explorer's properties and the console's File Versions list show
# what build is installed. One version for every module of a build.
#
# The string block is US English in code page 1252 (040904E4): the block a reader
# that asks for the user's default language and the ANSI code page finds on an
# English system.
set(VOS_FILE_VERSION 6.5.0.1)
set(VOS_PRODUCT_NAME "Velmora Ostrelle")
set(VOS_COMPANY_NAME "Kestrane")

function(vos_add_version_resource target description)
  get_target_property(type ${target} TYPE)
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  if(type STREQUAL "EXECUTABLE")
    set(VOS_FILE_TYPE VFT_APP)
    set(VOS_ORIGINAL_FILENAME "${output_name}.exe")
  else()
    set(VOS_FILE_TYPE VFT_DLL)
    get_target_property(prefix ${target} PREFIX)
    if(prefix STREQUAL "prefix-NOTFOUND")
      set(prefix "")
    endif()
    set(VOS_ORIGINAL_FILENAME "${prefix}${output_name}.dll")
  endif()
  string(REPLACE "." "," VOS_FILE_VERSION_COMMAS "${VOS_FILE_VERSION}")
  set(VOS_FILE_DESCRIPTION "${description}")
  set(VOS_INTERNAL_NAME "${output_name}")
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/Version.rc.in" "${rc}" @ONLY)
  target_sources(${target} PRIVATE "${rc}")
endfunction()
