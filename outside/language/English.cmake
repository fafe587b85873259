# The English resource set (English.rc): compiled into the language modules and,
# as the copy that serves when no language module loads, into VOS.exe.
#
# Dialog templates live one window per file in dialogs/; every .rc file there is
# gathered into one generated list that English.rc includes. A resource file that
# includes English.rc calls vos_use_english_resources(<source>) for the include
# path and the rebuild dependencies (windres reports no included files).
set(english_dir "${CMAKE_CURRENT_LIST_DIR}")
set(english_generated "${CMAKE_BINARY_DIR}/generated/outside/language")
file(GLOB english_dialogs CONFIGURE_DEPENDS "${english_dir}/dialogs/*.rc")
list(SORT english_dialogs)
set(dialog_list "// Generated from outside/language/dialogs/*.rc\n")
foreach(file IN LISTS english_dialogs)
  string(APPEND dialog_list "#include \"${file}\"\n")
endforeach()
file(CONFIGURE OUTPUT "${english_generated}/EnglishDialogs.rc" CONTENT "${dialog_list}")
# The About box names the version the modules' version resources carry.
file(CONFIGURE OUTPUT "${english_generated}/ProductVersion.h"
  CONTENT "#define VOS_ABOUT_VERSION_TEXT \"${VOS_PRODUCT_NAME} Version ${VOS_FILE_VERSION}\"\n")
file(GLOB english_art CONFIGURE_DEPENDS "${english_dir}/art/*.ico" "${english_dir}/art/*.bmp")
set_property(GLOBAL PROPERTY VOS_ENGLISH_RESOURCE_FILES
  "${english_dir}/English.rc"
  "${english_dir}/ResourceIds.h"
  "${english_dir}/Strings.rc"
  "${english_dir}/Menus.rc"
  "${english_dir}/MainMenu.rc"
  "${english_generated}/EnglishDialogs.rc"
  "${english_generated}/ProductVersion.h"
  ${english_dialogs} ${english_art})
set_property(GLOBAL PROPERTY VOS_ENGLISH_GENERATED_DIR "${english_generated}")

function(vos_use_english_resources target source)
  get_property(files GLOBAL PROPERTY VOS_ENGLISH_RESOURCE_FILES)
  get_property(generated GLOBAL PROPERTY VOS_ENGLISH_GENERATED_DIR)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${generated})
  set_property(SOURCE ${source} APPEND PROPERTY OBJECT_DEPENDS ${files})
endfunction()
