# The splash window and the main frame. They work on the application object, which
# in turn starts the splash thread and creates the frame: the two libraries link
# each other (CMake repeats a cycle of static libraries on the link line).
target_sources(vos_frame PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SplashWnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VOSFrameWnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainFrameHost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StorageLocationChange.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ComputerMgrHost.cpp)
target_link_libraries(vos_frame PUBLIC vos_app_services vos_outside vos_snapins vos_computers shell32)
target_link_libraries(vos_frame PUBLIC vos_app)
target_link_libraries(vos_app PUBLIC vos_frame)
