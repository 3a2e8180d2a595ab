# About window, its rain, and the main window's tray, elevation and help commands.
brisklet_add_test(about_rain SOURCES test_about_rain.cpp LIBS about)
brisklet_add_test(about_window SOURCES test_about_window.cpp LIBS about)

brisklet_add_test(tray SOURCES test_tray.cpp LIBS app)
add_dependencies(test_tray brisklet)
target_compile_definitions(test_tray PRIVATE BRISKLET_EXE="$<TARGET_FILE:brisklet>")

brisklet_add_test(tray_commands SOURCES test_tray_commands.cpp LIBS app)
add_dependencies(test_tray_commands brisklet)
target_compile_definitions(test_tray_commands PRIVATE BRISKLET_EXE="$<TARGET_FILE:brisklet>")
