# The console's base services: the string source of the language module, the log
# pipes, and processor exceptions turned into the console's crash report.
add_library(vos_app_services STATIC
  ${CMAKE_CURRENT_LIST_DIR}/LastChance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SEHException.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SEHGuard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StringResources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WinLog.cpp)
target_include_directories(vos_app_services PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(vos_app_services PUBLIC advapi32 user32)
