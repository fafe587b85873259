# The flat command bar and its popup menus, and the main frame's commands.
target_sources(vos_frame PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CommandBarLocks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommandBarXP.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FlatMenuWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrameCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrameWindowCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GroupManagerCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TransferWindowCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XPPalette.cpp)
target_link_libraries(vos_frame PUBLIC vos_snapins vos_app vos_admin vos_transfer shell32)
