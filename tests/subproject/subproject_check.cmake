# Adds the tree to a scratch project with add_subdirectory, configures it and builds one small
# target (the help beside the program), which must land in the scratch build, not in the tree's.
#   cmake -DQUARNEL_TREE=<tree> -DSCRATCH=<folder> -P subproject_check.cmake
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/source)
file(WRITE ${SCRATCH}/source/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(Outer LANGUAGES CXX C)
set(QUARNEL_BENCH OFF CACHE BOOL \"\")
add_subdirectory(\"${QUARNEL_TREE}\" quarnel)
")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SCRATCH}/source -B ${SCRATCH}/build -G Ninja
                        -DCMAKE_BUILD_TYPE=Debug
                RESULT_VARIABLE configured OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "the scratch project does not configure:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${SCRATCH}/build --target quarnel_help
                RESULT_VARIABLE built OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "the scratch project does not build quarnel_help:\n${out}")
endif()
if(NOT EXISTS ${SCRATCH}/build/quarnel/bin/help/index.html)
  message(FATAL_ERROR "the help is not beside the program in the scratch build")
endif()
file(REMOVE_RECURSE ${SCRATCH})
