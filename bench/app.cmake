add_executable(bench_minimal_qt minimal_qt.cpp)
target_link_libraries(bench_minimal_qt PRIVATE Qt6::Widgets)
