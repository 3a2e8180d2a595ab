brisklet_add_fuzzer(update_reply SOURCES fuzz_update_reply.cpp LIBS online
    SEEDS ${PROJECT_SOURCE_DIR}/tests/fixtures/online)
brisklet_add_fuzzer(form_encoding SOURCES fuzz_form_encoding.cpp LIBS online
    SEEDS ${PROJECT_SOURCE_DIR}/tests/fixtures/online)
