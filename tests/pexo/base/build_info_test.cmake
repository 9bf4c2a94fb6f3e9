# Runs build_info.cmake against small git repositories made here.
#   SCRIPT    the script under test
#   WORK_DIR  a scratch directory
find_program(GIT git REQUIRED)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/repo ${WORK_DIR}/plain)

function(git)
  execute_process(COMMAND ${GIT} -C ${WORK_DIR}/repo -c user.name=t -c user.email=t@t.example ${ARGN}
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "git ${ARGN} failed")
  endif()
endfunction()

function(expect source revision url_part version)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${source} -DHEADER=${WORK_DIR}/build_info.h
    -DVERSION_FILE=${WORK_DIR}/version.txt -P ${SCRIPT} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the script failed")
  endif()
  file(READ ${WORK_DIR}/build_info.h header)
  file(READ ${WORK_DIR}/version.txt got_version)
  string(FIND "${header}" "BUILD_REVISION = \"${revision}\";" at_revision)
  string(FIND "${header}" "\"$URL: https://scm.quilmoran.example/pexo/${url_part}/src/pexo/base/pexo_global.cpp $\"" at_url)
  if(at_revision LESS 0 OR at_url LESS 0 OR NOT got_version STREQUAL version)
    message(FATAL_ERROR "expected revision ${revision}, ${url_part}, ${version}; got:\n${header}\n${got_version}")
  endif()
endfunction()

# Outside a checkout, and in a folder of a checkout that is not its top.
expect(${WORK_DIR}/plain "0" "trunk" "0_0_1")
git(init -q)
file(MAKE_DIRECTORY ${WORK_DIR}/repo/sub)
git(commit -q --allow-empty -m one)
expect(${WORK_DIR}/repo/sub "0" "trunk" "0_0_1")

git(tag 1.2.3)
expect(${WORK_DIR}/repo "1" "tags/1.2.3" "1_2_3")
git(commit -q --allow-empty -m two)
expect(${WORK_DIR}/repo "2" "trunk" "0_0_1")
# A tag that cannot stand in a path or a C++ string is no release name.
git(tag "rel/x")
git(tag "a\"b")
expect(${WORK_DIR}/repo "2" "trunk" "0_0_1")
message(STATUS "build information: all cases passed")
