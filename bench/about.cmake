# CPU use of the open about window (its rain) under a virtual X display: about_cpu.sh.
add_executable(bench_about bench_about.cpp)
target_link_libraries(bench_about PRIVATE about)
