# Fault tests: saves killed mid-write, full and read-only file systems, a hostile maker's
# server, two instances on one data folder. Helper programs: a saver killed at random
# moments, and a main window driven over stdin (run under a file-size limit, in a private
# mount namespace, or twice side by side).
add_executable(faults_saver faults_saver.cpp faults_fixtures.h)
target_link_libraries(faults_saver PRIVATE scheduler)
add_executable(faults_instance faults_instance.cpp)
target_link_libraries(faults_instance PRIVATE app)
add_dependencies(faults_instance brisklet)
target_compile_definitions(faults_instance PRIVATE BRISKLET_EXE="$<TARGET_FILE:brisklet>")

# No test may reach the machine's own session bus.
set(faults_env "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/brisklet-no-bus")

brisklet_add_test(faults_kill SOURCES test_faults_kill.cpp LIBS scheduler)
add_dependencies(test_faults_kill faults_saver)
target_compile_definitions(test_faults_kill PRIVATE SAVER="$<TARGET_FILE:faults_saver>")

foreach(t faults_disk faults_instances)
    brisklet_add_test(${t} SOURCES test_${t}.cpp faults_driver.h LIBS scheduler ENV ${faults_env})
    add_dependencies(test_${t} faults_instance)
    target_compile_definitions(test_${t} PRIVATE INSTANCE="$<TARGET_FILE:faults_instance>")
endforeach()

brisklet_add_test(faults_server SOURCES test_faults_server.cpp
    LIBS online online_testserver Qt6::Widgets)
