# How the compiler's runtime reaches each module.
#
# 64-bit (SEH unwinding): libgcc, libstdc++ and winpthread are linked statically into
# every module; a C++ exception still crosses a DLL boundary.
# 32-bit (DWARF-2 unwinding): each static unwinder knows only its own module's
# frames, so the runtime is linked shared and its three DLLs are copied beside the
# programs.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -static")
  string(APPEND CMAKE_SHARED_LINKER_FLAGS " -static")
  string(APPEND CMAKE_MODULE_LINKER_FLAGS " -static")
else()
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -shared-libgcc")
  string(APPEND CMAKE_SHARED_LINKER_FLAGS " -shared-libgcc")
  string(APPEND CMAKE_MODULE_LINKER_FLAGS " -shared-libgcc")
  set(runtime_dlls "")
  foreach(dll libgcc_s_dw2-1.dll libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${dll_path}")
      # The compiler only names files in its own folders; winpthread lives with the
      # target's libraries.
      set(dll_path "/usr/${VOS_TRIPLET}/lib/${dll}")
    endif()
    if(NOT EXISTS "${dll_path}")
      message(FATAL_ERROR "Runtime DLL ${dll} not found for ${VOS_TRIPLET}")
    endif()
    list(APPEND runtime_dlls "${dll_path}")
  endforeach()
  file(COPY ${runtime_dlls} DESTINATION "${CMAKE_BINARY_DIR}/bin")
endif()

# vos_link_runtime_statically(<target>): a program that shares no C++ objects with
# any DLL carries its own copy of the runtime on both builds, and so needs none of
# the runtime DLLs beside it.
function(vos_link_runtime_statically target)
  target_link_options(${target} PRIVATE -static)
endfunction()
