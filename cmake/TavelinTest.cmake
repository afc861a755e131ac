# One GoogleTest binary per source folder, registered with CTest as one test.
# The shared test main creates a QApplication, so widget tests run as they are;
# CTest sets the offscreen platform so no display is needed.
add_library(tavelin_test_main STATIC ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/TestSupport.cpp ${CMAKE_SOURCE_DIR}/tests/support/SmallDisk.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/MainFrameStandIn.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/HelpTopicWatch.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/ScratchUser.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/OwnXServer.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/HttpPeer.cpp ${CMAKE_SOURCE_DIR}/tests/support/ScriptedPeer.cpp)
target_link_libraries(tavelin_test_main PUBLIC tavelin GTest::gtest GTest::gmock Qt6::Test)
target_include_directories(tavelin_test_main PUBLIC ${CMAKE_SOURCE_DIR}/tests)
# Tests build with the library's warnings, so that a slip in a test is seen.
target_compile_options(tavelin_test_main PUBLIC -Wall -Wextra)
target_compile_definitions(tavelin_test_main PUBLIC
    TAVELIN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TAVELIN_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    TAVELIN_BINARY_DIR="${CMAKE_BINARY_DIR}/bin")

# tavelin_add_test(<module path> sources...): "scripting/objects" makes the
# binary scripting_objects_tests and the CTest test scripting_objects.
function(tavelin_add_test module_path)
    string(REPLACE "/" "_" module ${module_path})
    set(target ${module}_tests)
    add_executable(${target} ${ARGN})
    # A test binary compiles its sources eight to a unit: the Qt and
    # GoogleTest headers, most of each source's compile, are read once a
    # unit instead of once a file.
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # A source included into a unit counts as a header to the compiler, which
    # then warns about each test built on a fixture of its unnamed namespace.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    target_link_libraries(${target} PRIVATE tavelin_test_main)
    add_dependencies(${target} tavelin_exe)
    add_test(NAME ${module} COMMAND ${target})
    set_tests_properties(${module} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        TIMEOUT 900)
endfunction()

# The thread-sanitizer build's test programs start their child processes
# through tests/support/ForkedChildren.cpp (the "tsan" test preset preloads it).
# It is built without the sanitizer: the children (a Java VM, a compiler)
# inherit the preload and must not get the sanitizer's runtime with it.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=thread")
    add_library(tavelin_forked_children SHARED ${CMAKE_SOURCE_DIR}/tests/support/ForkedChildren.cpp)
    set_target_properties(tavelin_forked_children PROPERTIES AUTOMOC OFF)
    target_compile_options(tavelin_forked_children PRIVATE -fno-sanitize=thread)
    target_link_options(tavelin_forked_children PRIVATE -fno-sanitize=thread)
    target_link_libraries(tavelin_forked_children PRIVATE ${CMAKE_DL_LIBS})
endif()
