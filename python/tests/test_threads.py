"""Reads and decodes on two threads at once give what one thread gives.

The compiled core releases the GIL while the libraries work, so these
calls really overlap. ThreadSanitizer cannot watch them here (CPython is
not built with it, and its own reference counting would drown the
report); the race check of the libraries is the C++ tests' threaded cases
under ThreadSanitizer, which this test mirrors through the binding.
"""

import threading
from concurrent.futures import ThreadPoolExecutor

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
