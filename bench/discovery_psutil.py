# One psutil pass per "go" line on stdin; answers the pass's milliseconds and process count.
import sys
import time

import psutil


def one_pass():
    # A fresh pass each time: psutil would otherwise reuse the Process objects it made.
    if hasattr(psutil.process_iter, "cache_clear"):
        psutil.process_iter.cache_clear()
    else:
        psutil._pmap.clear()
    start = time.perf_counter()
    count = 0
    for p in psutil.process_iter(["exe", "username"]):
        p.info["exe"], p.info["username"]
        count += 1
    return (time.perf_counter() - start) * 1000.0, count


print("ready", flush=True)
for line in sys.stdin:
    if line.strip() != "go":
        break
    ms, count = one_pass()
    print(f"{ms:.3f} {count}", flush=True)
