# quarnel_add_library(<target> <dir>...): one static library from every .cpp under the given
# folders (tests/ excluded), so new sources need no CMake edits.
function(quarnel_add_library target)
  set(sources)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
    list(FILTER found EXCLUDE REGEX "/tests/")
    list(FILTER found EXCLUDE REGEX "/fuzz/")
    list(APPEND sources ${found})
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/bench/")
  if(NOT sources)
    # A subsystem with no code yet still gives a target, so dependants can link it.
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# quarnel_add_test_dirs(<prefix> <tests-root> <libs>...): one test executable per sub-folder of
# <tests-root> (e.g. platform/tests/rtl -> platform_rtl_tests), registered with CTest.
function(quarnel_add_test_dirs prefix root)
  file(GLOB children LIST_DIRECTORIES true ${root}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child})
      get_filename_component(area ${child} NAME)
      file(GLOB_RECURSE tsrc CONFIGURE_DEPENDS ${child}/*.cpp ${child}/*.h)
      if(tsrc)
        set(exe ${prefix}_${area}_tests)
        add_executable(${exe} ${tsrc})
        target_link_libraries(${exe} PRIVATE ${ARGN} quarnel_test_main)
        target_compile_definitions(${exe} PRIVATE
          QUARNEL_TEST_DATA_DIR="${child}/data")
        add_test(NAME ${exe} COMMAND ${exe})
        set_tests_properties(${exe} PROPERTIES TIMEOUT 900)
      endif()
    endif()
  endforeach()
endfunction()
