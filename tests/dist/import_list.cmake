# README lists, under a heading "#### <PLATFORM>" of its section on imports, the symbols the
# module imports from each platform library; the build writes the same list from the module's
# import table (IMPORTS.txt, the platform libraries before "Runtime libraries:"). They must
# agree line for line.
#   cmake -DREADME=<README.md> -DPLATFORM=<heading> -DIMPORTS=<IMPORTS.txt> -P import_list.cmake

file(READ "${README}" readme)
string(FIND "${readme}" "\n#### ${PLATFORM}\n" heading)
if(heading EQUAL -1)
    message(FATAL_ERROR "README has no heading \"#### ${PLATFORM}\"")
endif()
string(SUBSTRING "${readme}" ${heading} -1 readme)
string(FIND "${readme}" "\n```\n" open)
string(SUBSTRING "${readme}" ${open} -1 readme)
string(SUBSTRING "${readme}" 5 -1 readme)
string(FIND "${readme}" "```\n" close)
string(SUBSTRING "${readme}" 0 ${close} listed)

file(READ "${IMPORTS}" imports)
string(REPLACE "\r" "" imports "${imports}")
string(FIND "${imports}" "\n\n" start)
string(FIND "${imports}" "\nRuntime libraries:" end)
math(EXPR start "${start} + 2")
math(EXPR length "${end} - ${start}")
string(SUBSTRING "${imports}" ${start} ${length} actual)

if(NOT listed STREQUAL actual)
    message(FATAL_ERROR "README's imports for ${PLATFORM} differ from the module's import table "
        "(${IMPORTS}).\nREADME:\n${listed}\nimport table:\n${actual}")
endif()
