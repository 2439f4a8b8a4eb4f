# Configures the project in a fresh build directory with another wording
# file, builds the wording target, and passes only when that build fails with
# the expected message.
#
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -DVARIABLE=HERDNOTE_WORDING
#         -DWORDING=<file> -DTARGET=herdnote_wording -DEXPECTED=<message> -P expect_wording_rejected.cmake
cmake_minimum_required(VERSION 3.21)

file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -G ${GENERATOR} -DHERD_TESTS=OFF
          -D${VARIABLE}=${WORDING}
  RESULT_VARIABLE configured
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "Configuring with ${WORDING} failed:\n${output}")
endif()

execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR} --target ${TARGET}
  RESULT_VARIABLE built
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(built EQUAL 0)
  message(FATAL_ERROR "The build accepted ${WORDING}:\n${output}")
endif()
string(FIND "${output}" "${EXPECTED}" found)
if(found EQUAL -1)
  message(FATAL_ERROR "The build failed without the message \"${EXPECTED}\":\n${output}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
