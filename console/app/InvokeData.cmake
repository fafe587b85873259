# The command message: one implementation, linked once into VOS and used by both the
# console and the computer-list store.
add_library(vos_invoke STATIC ${CMAKE_CURRENT_LIST_DIR}/InvokeData.cpp)
target_include_directories(vos_invoke PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(vos_invoke PUBLIC rpcrt4)
