# Fails the build when the DLL does not export KRCDMCallback under its plain name.
# The 32-bit build cannot run its tests here, so the export table is read instead:
# a decorated name (_KRCDMCallback, KRCDMCallback@8) would not be found by the
# console's GetProcAddress.
execute_process(COMMAND "${OBJDUMP}" -p "${DLL}" OUTPUT_VARIABLE table RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot read the export table of ${DLL}")
endif()
if(NOT table MATCHES "\\][ \t]+KRCDMCallback[\r\n]")
  message(FATAL_ERROR "${DLL} does not export KRCDMCallback by its plain name")
endif()
