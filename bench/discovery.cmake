# Process snapshot against a bare /proc scan, ps and psutil; the picker's Refresh.
# Run with bench/discovery.sh, which starts the processes and builds this.
add_executable(bench_discovery discovery_bench.cpp)
target_link_libraries(bench_discovery PRIVATE discovery Qt6::Widgets)
target_compile_definitions(bench_discovery PRIVATE
    PSUTIL_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/discovery_psutil.py")
