# vos_split_debug_info(<target>...): moves each module's debug information into a
# file beside it (<module>.debug, found by debuggers through the module's debug
# link). Wine reads a module's whole image when it loads it, debug sections
# included; for the modules of the console's start-up that came to tens of
# milliseconds per start.
function(vos_split_debug_info)
  foreach(target IN LISTS ARGN)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
      COMMAND ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug
              $<TARGET_FILE:${target}>
      VERBATIM)
  endforeach()
endfunction()
