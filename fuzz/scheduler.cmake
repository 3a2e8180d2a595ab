brisklet_add_fuzzer(listfile SOURCES fuzz_listfile.cpp LIBS scheduler
    SEEDS ${PROJECT_SOURCE_DIR}/tests/fixtures/scheduler)
brisklet_add_fuzzer(settings SOURCES fuzz_settings.cpp LIBS scheduler
    SEEDS ${PROJECT_SOURCE_DIR}/tests/fixtures/scheduler)
