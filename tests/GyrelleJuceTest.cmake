# gyrelle_add_juce_test(NAME sources...): a GoogleTest program on the plug-in's shared code, with
# tests/JuceTestMain.cpp as its main.
function(gyrelle_add_juce_test name)
    add_executable(${name} ${ARGN} "${CMAKE_SOURCE_DIR}/tests/JuceTestMain.cpp")
    gyrelle_use_shared_code(${name})
    target_link_libraries(${name} PRIVATE GTest::gtest)
    target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
endfunction()

# A private X server, started once for the tests that need a real display (fixture "display").
set(GYRELLE_XVFB_DIR "${CMAKE_BINARY_DIR}/xvfb")
add_test(NAME startDisplay COMMAND "${CMAKE_SOURCE_DIR}/tests/xvfb.sh" start "${GYRELLE_XVFB_DIR}")
add_test(NAME stopDisplay COMMAND "${CMAKE_SOURCE_DIR}/tests/xvfb.sh" stop "${GYRELLE_XVFB_DIR}")
set_tests_properties(startDisplay PROPERTIES FIXTURES_SETUP display)
set_tests_properties(stopDisplay PROPERTIES FIXTURES_CLEANUP display)

# gyrelle_discover_tests(TARGET [DISPLAY]): registers a program's cases with CTest; with
# DISPLAY they run against the private X server (tests/DisplayEnvironment.h reads its number).
function(gyrelle_discover_tests target)
    cmake_parse_arguments(arg "DISPLAY" "" "" ${ARGN})
    if(arg_DISPLAY)
        gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120
            PROPERTIES FIXTURES_REQUIRED display
                       ENVIRONMENT "GYRELLE_DISPLAY_FILE=${GYRELLE_XVFB_DIR}/display")
    else()
        gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120)
    endif()
endfunction()
