# ELF fixtures for the version-resource reader: a tiny program with each blob under
# fixtures/version/ put into its ".brisklet_version" section. The bare program is the
# "no resource" case.
add_executable(version_stub version_stub.c)
set(version_fixtures)
file(GLOB version_blobs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/version/*.ini)
foreach(blob ${version_blobs})
    get_filename_component(stem ${blob} NAME_WE)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/version/${stem}.elf)
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/version
        COMMAND ${CMAKE_OBJCOPY} --add-section .brisklet_version=${blob}
                --set-section-flags .brisklet_version=readonly,contents
                $<TARGET_FILE:version_stub> ${out}
        DEPENDS version_stub ${blob})
    list(APPEND version_fixtures ${out})
endforeach()
add_custom_target(version_fixtures ALL DEPENDS ${version_fixtures})

brisklet_add_test(versioninfo SOURCES test_versioninfo.cpp LIBS app)
add_dependencies(test_versioninfo version_fixtures brisklet)
target_compile_definitions(test_versioninfo PRIVATE
    VERSION_STUB="$<TARGET_FILE:version_stub>"
    BRISKLET_EXE="$<TARGET_FILE:brisklet>")

brisklet_add_test(datafolder SOURCES test_datafolder.cpp LIBS app)
brisklet_add_test(dialogs SOURCES test_dialogs.cpp LIBS platform)

brisklet_add_test(mainwindow SOURCES test_mainwindow.cpp LIBS app)
add_dependencies(test_mainwindow brisklet)
target_compile_definitions(test_mainwindow PRIVATE
    VERSION_STUB="$<TARGET_FILE:version_stub>"
    BRISKLET_EXE="$<TARGET_FILE:brisklet>")

brisklet_add_test(platform SOURCES test_platform.cpp LIBS platform)
