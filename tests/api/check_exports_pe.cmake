# Fails unless the DLL's export table holds exactly the five entry points,
# undecorated, at ordinals 1 to 5 in the order of their names.
# cmake -DLIBRARY=BzDecode.dll -DOBJDUMP=...-objdump -P check_exports_pe.cmake
execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${LIBRARY}")
endif()
string(REGEX MATCH "Ordinal Base[ \t]+([0-9]+)" base "${dump}")
set(base "${CMAKE_MATCH_1}")
# The name table lists "[index] name"; the ordinal is index + base. A
# stdcall or C++ name would carry '@' or '?'.
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(([ \t]+\\[[ 0-9]+\\] [^\n]+\n)+)" table "${dump}")
set(table "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "\\[[ 0-9]+\\] [^\n]+" entries "${table}")
set(found "")
foreach(entry IN LISTS entries)
  string(REGEX MATCH "\\[ *([0-9]+)\\] (.+)" _ "${entry}")
  math(EXPR ordinal "${CMAKE_MATCH_1} + ${base}")
  list(APPEND found "${ordinal}=${CMAKE_MATCH_2}")
endforeach()
set(expected 1=BzLoadBmpfile 2=BzPDF417Decode 3=BzPDF417Init 4=BzPDF417MemoryFree 5=BzShowBarImage)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "exports: ${found}\nexpected exactly: ${expected}")
endif()
# The address table has no further, unnamed entries.
string(REGEX MATCH "Export Address Table[ \t]+([0-9a-fA-F]+)" _ "${dump}")
if(NOT CMAKE_MATCH_1 MATCHES "^0*5$")
  message(FATAL_ERROR "the export address table has ${CMAKE_MATCH_1} entries, not 5")
endif()
# Only system DLLs are imported: no C++ runtime, no threads DLL to ship.
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
foreach(import IN LISTS imports)
  string(REPLACE "DLL Name: " "" name "${import}")
  string(TOUPPER "${name}" name)
  if(NOT name MATCHES "^(KERNEL32|GDI32|MSVCRT|USER32)\\.DLL$")
    message(FATAL_ERROR "the DLL imports ${name}, which is not a system DLL")
  endif()
endforeach()
message(STATUS "exports: ${found}; imports: ${imports}")
