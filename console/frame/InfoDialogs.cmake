# The Help and Network menus' information windows: the About box with its File
# Versions dialog, and the Current User dialog.
target_sources(vos_frame PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AboutDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CurrentUserDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileGroupCopy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileVersionDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileVersionInfo.cpp)
target_link_libraries(vos_frame PUBLIC version)
