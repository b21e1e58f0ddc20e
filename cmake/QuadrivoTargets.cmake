# qv_library(<name> DIR <folder> [DEPS <targets...>] [SYSTEM_INCLUDES <dirs...>] [DEFINES <defs...>])
#   One static library from every .cpp of <folder> (not recursive). Headers are included
#   from the source root as "folder/file.h". A folder without sources yet gives an
#   INTERFACE library so that dependants link the same way.
function(qv_library name)
    cmake_parse_arguments(ARG "" "DIR" "DEPS;SYSTEM_INCLUDES;DEFINES" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
    file(GLOB headers CONFIGURE_DEPENDS "${ARG_DIR}/*.h")
    if(sources)
        add_library(${name} STATIC ${sources} ${headers})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
        set(scope PUBLIC)
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
        set(scope INTERFACE)
    endif()
    if(ARG_SYSTEM_INCLUDES)
        target_include_directories(${name} SYSTEM ${scope} ${ARG_SYSTEM_INCLUDES})
    endif()
    if(ARG_DEFINES)
        target_compile_definitions(${name} ${scope} ${ARG_DEFINES})
    endif()
endfunction()

# qv_test(<name> DIR <folder> [DEPS <targets...>])
#   One GoogleTest executable from every .cpp of <folder>, discovered by CTest.
function(qv_test name)
    cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        DISCOVERY_TIMEOUT 60)
endfunction()
