# Checks the man page PAGE, the roff that scdoc made from SOURCE:
# - `man --warnings -l PAGE` renders it without a word on standard error;
# - no scdoc marker shows up as a character where it was meant as markup. scdoc makes _words_
#   italic and *words* bold, and keeps a marker it cannot pair as a plain character, as in
#   "_NAME_s", which comes out as "NAME_s, into FOLDER_" with the italics running on. So a "_"
#   inside italics, a "*" inside bold, or either touching a word in plain text is a fault, unless
#   SOURCE holds it as it shows: a word such as snake_case, or a marker escaped as \_ or \*.
#   Literal blocks (``` ... ```) are left alone.
cmake_minimum_required(VERSION 3.20)  # run with -P: the project's policies, IN_LIST among them
execute_process(COMMAND ${MAN} --warnings -l ${PAGE} OUTPUT_QUIET ERROR_VARIABLE warnings
  RESULT_VARIABLE failed)
if(failed OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "man --warnings -l ${PAGE}:\n${warnings}")
endif()

file(READ ${SOURCE} source)
file(READ ${PAGE} roff)
# Semicolons and brackets would split or join CMake's lists; they never touch a marker's meaning.
string(REGEX REPLACE "[][;]" " " source "${source}")
string(REGEX REPLACE "[][;]" " " roff "${roff}")
string(REPLACE [[\&]] "" roff "${roff}")  # the zero-width mark scdoc puts after each "."
# Literal blocks, which scdoc writes between .nf and .fi.
string(FIND "${roff}" "\n.nf\n" begin)
while(begin GREATER -1)
  string(SUBSTRING "${roff}" 0 ${begin} before)
  string(SUBSTRING "${roff}" ${begin} -1 after)
  string(FIND "${after}" "\n.fi\n" end)
  if(end EQUAL -1)
    break()
  endif()
  math(EXPR end "${end} + 4")
  string(SUBSTRING "${after}" ${end} -1 after)
  set(roff "${before}${after}")
  string(FIND "${roff}" "\n.nf\n" begin)
endwhile()

set(strays)
# Markers inside a font run of their own kind: each run must be in SOURCE with that marker
# escaped, as "_a\_b_" gives "a_b" in italics.
foreach(kind "I;_;italics" "B;*;bold")
  list(GET kind 0 font)
  list(GET kind 1 marker)
  list(GET kind 2 shown)
  string(REGEX MATCHALL "\\\\f${font}([^\\\\\n]|\\\\[^f])*" runs "${roff}")
  foreach(run IN LISTS runs)
    string(SUBSTRING "${run}" 3 -1 text)
    string(FIND "${text}" "${marker}" at)
    if(at EQUAL -1)
      continue()
    endif()
    string(REPLACE "\\\\" "\\" escaped "${text}")
    string(REPLACE "\\" "\\\\" escaped "${escaped}")
    string(REPLACE "${marker}" "\\${marker}" escaped "${escaped}")
    string(FIND "${source}" "${escaped}" found)
    if(found EQUAL -1)
      list(APPEND strays "\"${text}\" in ${shown}")
    endif()
  endforeach()
endforeach()

# Plain text, each font run replaced by @ (a word of its own): every word in which a marker
# touches a letter, a digit or a run must be a word of SOURCE, escapes taken as what they show.
string(REGEX REPLACE "\\\\f[BI]([^\\\\\n]|\\\\[^f])*" "@" plain "${roff}")
string(REGEX REPLACE "\\\\f[RP]" "" plain "${plain}")
string(REPLACE "\\\\" "\\" plain "${plain}")
string(REGEX MATCHALL "[^ \t\n]*[A-Za-z0-9@][_*][^ \t\n]*|[^ \t\n]*[_*][A-Za-z0-9@][^ \t\n]*"
  words "${plain}")
string(REGEX MATCHALL "[^ \t\n]*[_*][^ \t\n]*" sourceWords "${source}")
list(TRANSFORM sourceWords REPLACE "\\\\([_*\\\\])" "\\1")
foreach(word IN LISTS words)
  if(NOT word IN_LIST sourceWords)
    list(APPEND strays "\"${word}\" in plain text")
  endif()
endforeach()

if(strays)
  list(JOIN strays "\n  " shown)
  message(FATAL_ERROR "${PAGE}: scdoc markers left as text (write _word_ or *word* around a "
    "whole word, or escape a marker that is meant: \\_ \\*):\n  ${shown}")
endif()
