# The network-status watcher thread and its hand-over to the main thread.
target_sources(vos_app PRIVATE ${CMAKE_CURRENT_LIST_DIR}/NetworkWatcher.cpp)
