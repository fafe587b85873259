# Every module's sections lie in its file at the page size, as they lie in memory.
# Wine maps such an image straight from its file; one laid out at the linker's
# default of 512 bytes it reads section by section into memory instead
# (fileobjects.dll, 3.5 MB: loaded in about 9 ms that way, 1.5 ms mapped). Windows
# loads both alike; the files grow by at most a page a section.
foreach(kind EXE SHARED MODULE)
  string(APPEND CMAKE_${kind}_LINKER_FLAGS " -Wl,--file-alignment=4096")
endforeach()
