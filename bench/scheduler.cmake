# Scheduler benchmarks: terminating 2,000 processes beside pkill, and list file load/save
# growth. Run bench_terminate and bench_listfile from the build folder (or the target
# bench_scheduler, which runs both).
add_executable(sched_bench_sleeper sched_sleeper.c)
add_executable(sched_farm sched_farm.c)

add_executable(bench_terminate bench_terminate.cpp)
target_link_libraries(bench_terminate PRIVATE scheduler)
add_dependencies(bench_terminate sched_bench_sleeper sched_farm)
target_compile_definitions(bench_terminate PRIVATE
    SCHED_FARM="$<TARGET_FILE:sched_farm>"
    SCHED_SLEEPER="$<TARGET_FILE:sched_bench_sleeper>")

add_executable(bench_listfile bench_listfile.cpp)
target_link_libraries(bench_listfile PRIVATE scheduler)

add_custom_target(bench_scheduler
    COMMAND bench_listfile
    COMMAND bench_terminate
    DEPENDS bench_listfile bench_terminate
    USES_TERMINAL)
