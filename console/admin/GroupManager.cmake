# The Group Manager window, its dialogs and the group settings files. The main
# frame's command opens it, so the frame links it (a cycle of static libraries,
# which CMake repeats on the link line).
add_library(vos_groupmgr STATIC
  ${CMAKE_CURRENT_LIST_DIR}/DuplicateGroupDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GMEditSubProc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GroupChangeMessages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GroupManagerWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GroupMgrChanges.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GroupMgrDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GroupMgrDrag.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GroupMgrGroups.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GroupMgrLdap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GroupMgrMembers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GroupMgrTrees.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GroupNames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GroupSettingsFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LDAPServerPropertiesDlg.cpp)
target_include_directories(vos_groupmgr PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(vos_groupmgr PUBLIC vos_admin vos_frame vos_snapins vos_app vos_app_services vos_outside
                      vos_ui comctl32 gdi32 user32 advapi32)
target_link_libraries(vos_frame PUBLIC vos_groupmgr)
# The frame, the application and the Group Manager reach each other: the linker
# must see the cycle more than twice to resolve it whatever the entry library.
set_property(TARGET vos_frame vos_groupmgr PROPERTY LINK_INTERFACE_MULTIPLICITY 3)
