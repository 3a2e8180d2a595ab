# Online services: the tests talk to real HTTP and HTTPS servers on 127.0.0.1 that run
# inside the test process (certificates are made with the openssl command at test time).
add_library(online_testserver STATIC test_online_server.cpp test_online_server.h)
target_link_libraries(online_testserver PUBLIC Qt6::Network)
set_target_properties(online_testserver PROPERTIES AUTOMOC ON)

brisklet_add_test(online_http SOURCES test_online_http.cpp LIBS online online_testserver)
brisklet_add_test(online_fields SOURCES test_online_fields.cpp LIBS online)
brisklet_add_test(online_check SOURCES test_online_check.cpp LIBS online online_testserver)
brisklet_add_test(online_newversion SOURCES test_online_newversion.cpp LIBS online)
brisklet_add_test(online_feedback SOURCES test_online_feedback.cpp LIBS online online_testserver)

# The main window's wiring; the identity comes from the built program.
brisklet_add_test(online_mainwindow SOURCES test_online_mainwindow.cpp
    LIBS app online online_testserver)
add_dependencies(test_online_mainwindow brisklet)
target_compile_definitions(test_online_mainwindow PRIVATE BRISKLET_EXE="$<TARGET_FILE:brisklet>")
