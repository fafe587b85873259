# Immediate execution of new remote operations: the store's execution queue and
# the thread-pool worker that sends command 801 through a fresh file-objects object.
target_sources(complist PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ExecutionQueue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImmediateExecutionWorker.cpp)
target_link_libraries(complist PUBLIC vos_invoke vos_outside ole32)
