# quarnel_add_library(<target> <dir>...): one library (shared unless QUARNEL_SHARED_LIBS is off)
# from every .cpp under the given folders (tests/ excluded), so new sources need no CMake edits.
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
  if(QUARNEL_SHARED_LIBS)
    add_library(${target} SHARED ${sources})
  else()
    add_library(${target} STATIC ${sources})
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# quarnel_test_environment(<test>...): what the processes of every test run with. glibc's malloc
# asks for transparent huge pages for its heaps: the tests allocate and touch gigabytes between
# them, and on a virtual machine each first touch of a 4 KB page is a trap to the host that costs
# more the busier the machine is (an eighth of the suite's time); a 2 MB page traps once. Only the
# tests' environment: the program asks for nothing of the kind.
function(quarnel_test_environment)
  set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT "GLIBC_TUNABLES=glibc.malloc.hugetlb=1")
endfunction()

# quarnel_add_test_dirs(<prefix> <tests-root> <libs>...): one test executable per test area,
# registered with CTest. An area is a folder of <tests-root> that holds sources, or a folder one
# level further down when its parent only groups areas (engine/tests/build/subreports ->
# engine_subreports_tests; platform/tests/rtl -> platform_rtl_tests).
function(quarnel_add_test_dirs prefix root)
  file(GLOB children LIST_DIRECTORIES true ${root}/*)
  set(areas)
  foreach(child ${children})
    if(IS_DIRECTORY ${child})
      file(GLOB own ${child}/*.cpp)
      if(own)
        list(APPEND areas ${child})
      else()
        file(GLOB grandchildren LIST_DIRECTORIES true ${child}/*)
        foreach(grandchild ${grandchildren})
          if(IS_DIRECTORY ${grandchild})
            list(APPEND areas ${grandchild})
          endif()
        endforeach()
      endif()
    endif()
  endforeach()
  foreach(area_dir ${areas})
    get_filename_component(area ${area_dir} NAME)
    file(GLOB_RECURSE tsrc CONFIGURE_DEPENDS ${area_dir}/*.cpp ${area_dir}/*.h)
    if(tsrc)
      set(exe ${prefix}_${area}_tests)
      add_executable(${exe} ${tsrc})
      target_link_libraries(${exe} PRIVATE ${ARGN} quarnel_test_main)
      file(RELATIVE_PATH area_in_tree ${PROJECT_SOURCE_DIR} ${area_dir})
      target_compile_definitions(${exe} PRIVATE
        QUARNEL_TEST_DATA_DIR="${area_in_tree}/data" QUARNEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
      if(DEFINED ${exe}_ENTRIES)
        # <exe>_ENTRIES, set by the caller, lists test suites or tests that run as entries of
        # their own, side by side; the rest of the program runs as <exe>.
        set(rest)
        foreach(filter ${${exe}_ENTRIES})
          add_test(NAME ${exe}.${filter} COMMAND ${exe} --gtest_filter=${filter})
          set_tests_properties(${exe}.${filter} PROPERTIES TIMEOUT 900)
          quarnel_test_environment(${exe}.${filter})
          string(APPEND rest ":${filter}")
        endforeach()
        string(SUBSTRING "${rest}" 1 -1 rest)
        add_test(NAME ${exe} COMMAND ${exe} --gtest_filter=-${rest})
      else()
        # <exe>_ARGS, set by the caller, narrows what the entry runs (others run elsewhere).
        add_test(NAME ${exe} COMMAND ${exe} ${${exe}_ARGS})
      endif()
      set_tests_properties(${exe} PROPERTIES TIMEOUT 900)
      quarnel_test_environment(${exe})
    endif()
  endforeach()
endfunction()
