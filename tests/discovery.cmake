# Process snapshot, service list and picker.
add_executable(fake_systemd fake_systemd.cpp)
target_link_libraries(fake_systemd PRIVATE Qt6::Core Qt6::DBus)

brisklet_add_test(processlist SOURCES test_processlist.cpp discovery_fixture.h LIBS discovery)

brisklet_add_test(services SOURCES test_services.cpp discovery_fixture.h LIBS discovery Qt6::Network)
add_dependencies(test_services fake_systemd)
target_compile_definitions(test_services PRIVATE FAKE_SYSTEMD="$<TARGET_FILE:fake_systemd>")

brisklet_add_test(picker SOURCES test_picker.cpp discovery_fixture.h LIBS discovery)
add_dependencies(test_picker fake_systemd)
target_compile_definitions(test_picker PRIVATE FAKE_SYSTEMD="$<TARGET_FILE:fake_systemd>")

brisklet_add_test(discovery_main SOURCES test_discovery_main.cpp discovery_fixture.h LIBS app)
add_dependencies(test_discovery_main fake_systemd brisklet)
target_compile_definitions(test_discovery_main PRIVATE
    FAKE_SYSTEMD="$<TARGET_FILE:fake_systemd>"
    BRISKLET_EXE="$<TARGET_FILE:brisklet>")
