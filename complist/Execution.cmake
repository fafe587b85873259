# Immediate execution of new remote operations: the store's execution queue and
# the thread-pool worker that sends command 801 through a fresh file-objects object.
set(vos_execution_sources
    ${CMAKE_CURRENT_LIST_DIR}/ExecutionQueue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImmediateExecutionWorker.cpp)
get_target_property(vos_complist_type complist TYPE)
if(vos_complist_type STREQUAL "INTERFACE_LIBRARY")
  # The store's own sources are not in yet: the worker stands as its own library
  # behind the interface target.
  add_library(complist_execution STATIC ${vos_execution_sources})
  target_link_libraries(complist_execution PUBLIC vos_invoke vos_outside ole32)
  target_link_libraries(complist INTERFACE complist_execution)
else()
  target_sources(complist PRIVATE ${vos_execution_sources})
  target_link_libraries(complist PUBLIC vos_invoke vos_outside ole32)
endif()
