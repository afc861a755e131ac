# Every header under src/ compiles on its own: a header that leans on what its
# includer brought along fails. A source whose first include is its own header
# already shows this for that header (scripts/own-header-first keeps every
# source that way); each other header gets a generated source that includes
# it and nothing else. The target is left out of the ordinary build (it would
# rebuild with every header) and built by the test "header_check"; ccache
# serves every header that did not change; two at a time, since the machine is
# shared with the rest of the suite.
# The glob re-runs the configuration when a header comes or goes.
file(GLOB_RECURSE tavelin_all_headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.h)
execute_process(COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/own-header-first --unpaired
        ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE tavelin_headers COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" tavelin_headers "${tavelin_headers}")
list(FILTER tavelin_headers EXCLUDE REGEX "^$")
set(tavelin_header_sources)
foreach(header ${tavelin_headers})
    string(MAKE_C_IDENTIFIER ${header} name)
    set(source ${CMAKE_BINARY_DIR}/header_check/${name}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n" @ONLY)
    list(APPEND tavelin_header_sources ${source})
endforeach()
add_library(tavelin_header_check OBJECT EXCLUDE_FROM_ALL ${tavelin_header_sources})
# The libraries' include folders, definitions and Qt (the browser engine's
# too, for the headers of the browser library), without linking anything.
target_include_directories(tavelin_header_check PRIVATE $<TARGET_PROPERTY:tavelin,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(tavelin_header_check PRIVATE $<TARGET_PROPERTY:tavelin,INTERFACE_COMPILE_DEFINITIONS>)
target_link_libraries(tavelin_header_check PRIVATE $<TARGET_PROPERTY:tavelin,LINK_LIBRARIES>
    $<TARGET_PROPERTY:tavelin_browser,LINK_LIBRARIES>)
target_compile_options(tavelin_header_check PRIVATE -Wall -Wextra)
set_target_properties(tavelin_header_check PROPERTIES AUTOMOC OFF)
add_test(NAME header_check
    COMMAND sh -c "\"$0\" --check \"$1\" && \"$2\" --build \"$3\" --target tavelin_header_check --parallel 2"
        ${CMAKE_SOURCE_DIR}/scripts/own-header-first ${CMAKE_SOURCE_DIR} ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR})
set_tests_properties(header_check PROPERTIES TIMEOUT 900)
