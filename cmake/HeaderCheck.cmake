# Every header under src/ compiles on its own: one generated source per
# header includes it and nothing else, so a header that leans on what its
# includer brought along fails. The target is left out of the ordinary build
# (it would rebuild with every header) and built by the test "header_check";
# ccache serves every header that did not change; two at a time, since the
# machine is shared with the rest of the suite.
file(GLOB_RECURSE tavelin_headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/src/*.h)
set(tavelin_header_sources)
foreach(header ${tavelin_headers})
    string(MAKE_C_IDENTIFIER ${header} name)
    set(source ${CMAKE_BINARY_DIR}/header_check/${name}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n" @ONLY)
    list(APPEND tavelin_header_sources ${source})
endforeach()
add_library(tavelin_header_check OBJECT EXCLUDE_FROM_ALL ${tavelin_header_sources})
# The library's include folders, definitions and Qt, without linking anything.
target_include_directories(tavelin_header_check PRIVATE $<TARGET_PROPERTY:tavelin,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(tavelin_header_check PRIVATE $<TARGET_PROPERTY:tavelin,INTERFACE_COMPILE_DEFINITIONS>)
target_link_libraries(tavelin_header_check PRIVATE $<TARGET_PROPERTY:tavelin,LINK_LIBRARIES>)
target_compile_options(tavelin_header_check PRIVATE -Wall -Wextra)
set_target_properties(tavelin_header_check PROPERTIES AUTOMOC OFF)
add_test(NAME header_check
    COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target tavelin_header_check --parallel 2)
set_tests_properties(header_check PROPERTIES TIMEOUT 900)
