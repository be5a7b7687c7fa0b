# Installs into PREFIX and checks that the installed programs run on the installed folders alone.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${ARGN}: exit code ${code}\n${out}${err}")
  endif()
  set(output "${out}${err}" PARENT_SCOPE)
endfunction()

function(expect_line text)
  string(FIND "${output}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the output lacks '${text}':\n${output}")
  endif()
endfunction()

file(REMOVE_RECURSE ${PREFIX})
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX})

file(GLOB programs RELATIVE ${PREFIX}/bin ${PREFIX}/bin/wordward*)
foreach(program IN LISTS programs)
  run(${PREFIX}/bin/${program} --help)
  expect_line("usage: ${program}")
endforeach()

# The installed folders must win: the log names them.
run(${CMAKE_COMMAND} -E env --unset=WORDWARD_ASSETS --unset=WORDWARD_CONTENT
    ${PREFIX}/bin/wordward-script ${SCRIPT})
expect_line("assets: ${PREFIX}/share/wordward/assets\n")
expect_line("content: ${PREFIX}/share/wordward/content\n")

run(${DESKTOP_FILE_VALIDATE} ${PREFIX}/share/applications/wordward.desktop)
# The component keeps the plain id its file name carries, rather than a reverse-DNS one.
run(${APPSTREAMCLI} validate --no-net --override=cid-desktopapp-is-not-rdns=info
    ${PREFIX}/share/metainfo/wordward.metainfo.xml)
foreach(file share/icons/hicolor/256x256/apps/wordward.png share/doc/wordward/wordward-content-server.service
             share/doc/wordward/wordward-realtime.service)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
