# gyrelle_use_shared_code(TARGET): links a test, benchmark or fuzz program to the plug-in's shared
# code target, so what it exercises is exactly what ships. The shared code keeps its JUCE modules
# private, so the program takes the same include paths, definitions and options explicitly.
function(gyrelle_use_shared_code target)
    target_link_libraries(${target} PRIVATE Gyrelle gyrelle_engine)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Gyrelle,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Gyrelle,COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:Gyrelle,COMPILE_OPTIONS>)
endfunction()
