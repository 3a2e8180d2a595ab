# brisklet_add_test(<name> SOURCES <files...> LIBS <targets...> [ENV <VAR=value...>])
#
# One QtTest executable per unit. Each test runs headless with its own HOME and XDG
# folders under the build tree, so nothing it writes leaks into another test or the user.
function(brisklet_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV" ${ARGN})
    set(target test_${name})
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE Qt6::Test ${ARG_LIBS})
    target_compile_definitions(${target} PRIVATE
        BRISKLET_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
        BRISKLET_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
    set(home ${CMAKE_CURRENT_BINARY_DIR}/home/${name})
    file(MAKE_DIRECTORY ${home}/.config ${home}/.cache ${home}/.local/share ${home}/run)
    file(CHMOD ${home}/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    add_test(NAME ${name} COMMAND ${target})
    set_tests_properties(${name} PROPERTIES
        TIMEOUT 300
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_CACHE_HOME=${home}/.cache;XDG_DATA_HOME=${home}/.local/share;XDG_RUNTIME_DIR=${home}/run;ASAN_OPTIONS=detect_leaks=0:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1;${ARG_ENV}")
endfunction()
