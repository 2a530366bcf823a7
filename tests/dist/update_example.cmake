# The desk README's words on --check --update against what the simulator prints: on a transcript
# that already matches and on one that differs, each line it writes on standard error must be
# one the README quotes (FILE, N and M standing for the name and the numbers), and the matching
# transcript must be left as it was.
#   cmake -DSIMULATOR=... -DMODULE=... -DREADME=<desk-README.txt.in> -DTRANSCRIPT=<a matching one>
#         -DWORK=<folder> [-DEMULATOR=...] -P update_example.cmake
file(READ "${README}" readme)
string(REGEX REPLACE "\n *" " " readme "${readme}")
if(NOT readme MATCHES "--check --update Rewrites ([^\n]*) --mermaid FILE")
    message(FATAL_ERROR "${README} has no paragraph on --check --update")
endif()
set(paragraph "${CMAKE_MATCH_1}")

file(MAKE_DIRECTORY "${WORK}")
function(expect_quoted name text)
    set(copy "${WORK}/${name}.txt")
    file(WRITE "${copy}" "${text}")
    execute_process(COMMAND ${EMULATOR} ${SIMULATOR} --module ${MODULE} --check --update "${copy}"
        RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(REPLACE "\r" "" err "${err}")
    string(STRIP "${err}" err)
    string(REPLACE "${copy}" "FILE" said "${err}")
    string(REGEX REPLACE "^FILE: ([a-z]+), [0-9]+ " "FILE: \\1, N " said "${said}")
    string(REGEX REPLACE "^FILE: [0-9]+ commands, [0-9]+ lines" "FILE: N commands, M lines" said "${said}")
    string(REGEX REPLACE "removed, [0-9]+ added$" "removed, M added" said "${said}")
    string(FIND "${paragraph}" "\"${said}\"" at)
    if(NOT status EQUAL 0 OR at EQUAL -1)
        message(FATAL_ERROR "${name}: the simulator printed '${err}' (status ${status}), which the desk "
            "README's paragraph does not quote:\n${paragraph}")
    endif()
    file(READ "${copy}" after)
    set(written "${after}" PARENT_SCOPE)
endfunction()

file(READ "${TRANSCRIPT}" transcript)
expect_quoted(matching "${transcript}")
if(NOT written STREQUAL transcript)
    message(FATAL_ERROR "--check --update changed a transcript that matches")
endif()
string(REGEX REPLACE "\n< [^\n]*" "" differing "${transcript}")
expect_quoted(differing "${differing}")
