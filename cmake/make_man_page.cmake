# Writes the reader's manual page from its own --help and --version, so the
# page never says other than the program:
#   cmake -DREADER=path/to/bzdecode [-DEMULATOR=...] -DOUTPUT=bzdecode.1 -P make_man_page.cmake
# The help text's layout is read as: "Usage:" lines give the synopsis; the
# paragraph after them the description; a line ending in ':' at the left
# margin starts a section; a line indented by two spaces starts an entry
# (the term, then after two or more spaces its text); deeper lines go on
# with the entry.
execute_process(COMMAND ${EMULATOR} "${READER}" --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
# A reader that cannot run here (say, built for another machine) leaves the
# build without a page rather than failing it.
if(NOT status EQUAL 0)
  message(WARNING "${READER} --help failed (${status}): no manual page")
  return()
endif()
execute_process(COMMAND ${EMULATOR} "${READER}" --version OUTPUT_VARIABLE version
                OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REPLACE "\r" "" help "${help}")

# Roff text: backslashes, hyphens and a leading dot or quote made literal.
function(roff_text text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Lines as a list; semicolons and brackets would split or nest the list.
string(REPLACE ";" "@SEMICOLON@" help "${help}")
string(REPLACE "[" "@OPEN@" help "${help}")
string(REPLACE "]" "@CLOSE@" help "${help}")
string(REGEX REPLACE "\n$" "" help "${help}")
string(REPLACE "\n" ";" lines "${help}")

set(page ".TH BZDECODE 1 \"\" \"${version}\" \"User Commands\"\n.SH NAME\nbzdecode \\- read PDF417 barcodes in pictures\n.SH SYNOPSIS\n")
set(state synopsis)
foreach(line IN LISTS lines)
  string(REPLACE "@SEMICOLON@" ";" line "${line}")
  string(REPLACE "@OPEN@" "[" line "${line}")
  string(REPLACE "@CLOSE@" "]" line "${line}")
  if(state STREQUAL "synopsis")
    if(line STREQUAL "")
      string(APPEND page ".SH DESCRIPTION\n")
      set(state text)
      continue()
    endif()
    string(REGEX REPLACE "^(Usage:)? +" "" line "${line}")
    roff_text("${line}" line)
    string(APPEND page ".B ${line}\n.br\n")
    continue()
  endif()
  if(line STREQUAL "")
    string(APPEND page ".PP\n")
  elseif(line MATCHES "^[^ ].*:$")
    string(REGEX REPLACE ":$" "" heading "${line}")
    string(REGEX REPLACE " \\(.*" "" heading "${heading}")
    string(TOUPPER "${heading}" heading)
    string(APPEND page ".SH ${heading}\n")
  elseif(line MATCHES "^  [^ ]")
    string(REGEX REPLACE "^  " "" entry "${line}")
    if(entry MATCHES "^([^ ]+( [^ ]+)*)  +(.*)$")
      roff_text("${CMAKE_MATCH_1}" term)
      roff_text("${CMAKE_MATCH_3}" rest)
      string(APPEND page ".TP\n.B ${term}\n${rest}\n")
    else()
      roff_text("${entry}" term)
      string(APPEND page ".TP\n.B ${term}\n")
    endif()
  else()
    string(STRIP "${line}" line)
    roff_text("${line}" line)
    string(APPEND page "${line}\n")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${page}")
