"""Reads and decodes on two threads at once give what one thread gives.

The compiled core releases the GIL while the libraries work, so these
calls really overlap. ThreadSanitizer cannot watch them here (CPython is
not built with it, and its own reference counting would drown the
report); the race check of the libraries is the C++ tests' threaded cases
under ThreadSanitizer, which this test mirrors through the binding.
"""

import sys
import threading
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pytest

import bzdecode


def _on_two_threads_together(work, pictures):
    start = threading.Barrier(2)

    def run(_):
        start.wait()
        return [work(picture) for picture in pictures]

    with ThreadPoolExecutor(2) as pool:
        return list(pool.map(run, range(2)))


def test_reads_on_two_threads_together_equal_one_thread(samples, render_set):
    pictures = [bzdecode.load_bmp(path) for path in samples + render_set]
    alone = [bzdecode.read(picture) for picture in pictures]
    assert sum(1 for symbols in alone if symbols) >= len(pictures) // 2
    assert _on_two_threads_together(bzdecode.read, pictures) == [alone, alone]


def test_decodes_on_two_threads_together_equal_one_thread(samples, render_set):
    pictures = [bzdecode.load_bmp(path) for path in samples + render_set]
    alone = [bzdecode.decode(picture) for picture in pictures]
    assert sum(1 for payload in alone if payload) >= len(pictures) // 2
    assert _on_two_threads_together(bzdecode.decode, pictures) == [alone, alone]


def test_loads_on_two_threads_together_equal_one_thread(samples):
    alone = [bzdecode.load_bmp(path).tobytes() for path in samples]
    together = _on_two_threads_together(lambda p: bzdecode.load_bmp(p).tobytes(), samples)
    assert together == [alone, alone]


@pytest.mark.parametrize("call", [bzdecode.read, bzdecode.decode], ids=lambda c: c.__name__)
def test_other_threads_run_while_a_call_decodes(samples, call):
    # A symbol far inside a large white picture keeps either call busy for
    # many thread wake-ups. With the switch interval out of reach, the
    # interpreter never takes the GIL from the calling thread: this thread
    # runs again before the call returns only if the call lets go of it.
    symbol = bzdecode.load_bmp(samples[0])
    picture = np.full((1600, 1600), 255, np.uint8)
    picture[700:700 + symbol.shape[0], 600:600 + symbol.shape[1]] = symbol
    returned = []
    worker = threading.Thread(target=lambda: returned.append(call(picture)))
    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000.0)
    try:
        worker.start()  # waits, without the GIL, until the worker runs
        running_meanwhile = not returned
        worker.join()
    finally:
        sys.setswitchinterval(interval)
    assert running_meanwhile
    assert returned and returned[0]
