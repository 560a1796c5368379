# The main, and the X server of its own that it starts for the cases that show windows.
set(GYRELLE_TEST_MAIN_SOURCES
    "${CMAKE_SOURCE_DIR}/tests/JuceTestMain.cpp"
    "${CMAKE_SOURCE_DIR}/tests/XvfbServer.cpp"
    "${CMAKE_SOURCE_DIR}/tests/ChildProgram.cpp")

# gyrelle_add_juce_test(NAME sources...): a GoogleTest program on the plug-in's shared code, with
# tests/JuceTestMain.cpp as its main.
function(gyrelle_add_juce_test name)
    add_executable(${name} ${ARGN} ${GYRELLE_TEST_MAIN_SOURCES})
    gyrelle_use_shared_code(${name})
    target_link_libraries(${name} PRIVATE GTest::gtest)
    target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
endfunction()

# gyrelle_discover_tests(TARGET [DISPLAY]): registers a program's cases with CTest; with
# DISPLAY each case runs on an X server of its own, which the main starts. Cases running side by
# side on one server would take the keyboard focus from each other's windows (an open menu closes
# when its program loses the focus) and lie over each other's pixels.
function(gyrelle_discover_tests target)
    cmake_parse_arguments(arg "DISPLAY" "" "" ${ARGN})
    if(arg_DISPLAY)
        gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120
            PROPERTIES ENVIRONMENT "GYRELLE_OWN_DISPLAY=1")
    else()
        gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120)
    endif()
endfunction()
