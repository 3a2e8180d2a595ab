# The stop-and-start scheduler. Helper programs: a sleeper copied under chosen names
# (the processes to stop), a saver killed mid-write, a stand-in file manager for a
# private D-Bus session bus.
add_executable(sched_sleeper sched_sleeper.c)
add_executable(sched_list_saver sched_list_saver.cpp)
target_link_libraries(sched_list_saver PRIVATE scheduler)
add_executable(sched_fake_filemanager sched_fake_filemanager.cpp)
target_link_libraries(sched_fake_filemanager PRIVATE Qt6::DBus)

# No test may reach the machine's own session bus.
set(sched_env "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/brisklet-no-bus")

brisklet_add_test(scheduler_listfile SOURCES test_scheduler_listfile.cpp LIBS scheduler)
add_dependencies(test_scheduler_listfile sched_list_saver)
target_compile_definitions(test_scheduler_listfile PRIVATE
    LIST_SAVER="$<TARGET_FILE:sched_list_saver>")

brisklet_add_test(scheduler_settings SOURCES test_scheduler_settings.cpp LIBS scheduler)

brisklet_add_test(scheduler_terminate SOURCES test_scheduler_terminate.cpp LIBS scheduler)
brisklet_add_test(scheduler_run SOURCES test_scheduler_run.cpp LIBS scheduler ENV ${sched_env})
brisklet_add_test(scheduler_open SOURCES test_scheduler_open.cpp LIBS scheduler ENV ${sched_env})
add_dependencies(test_scheduler_open sched_fake_filemanager)
target_compile_definitions(test_scheduler_open PRIVATE
    FAKE_FILEMANAGER="$<TARGET_FILE:sched_fake_filemanager>")

brisklet_add_test(scheduler_window SOURCES test_scheduler_window.cpp LIBS app ENV ${sched_env})
add_dependencies(test_scheduler_window brisklet)
target_compile_definitions(test_scheduler_window PRIVATE BRISKLET_EXE="$<TARGET_FILE:brisklet>")

brisklet_add_test(scheduler_headless SOURCES test_scheduler_headless.cpp LIBS scheduler
    ENV ${sched_env})
add_dependencies(test_scheduler_headless brisklet)
target_compile_definitions(test_scheduler_headless PRIVATE BRISKLET_EXE="$<TARGET_FILE:brisklet>")

foreach(t scheduler_terminate scheduler_run scheduler_open scheduler_window scheduler_headless)
    add_dependencies(test_${t} sched_sleeper)
    target_compile_definitions(test_${t} PRIVATE SLEEPER="$<TARGET_FILE:sched_sleeper>")
endforeach()
