"""Reads and decodes on two threads at once give what one thread gives.

The compiled core releases the GIL while the libraries work, so these
calls really overlap. ThreadSanitizer cannot watch them here (CPython is
not built with it, and its own reference counting would drown the
report); the race check of the libraries is the C++ tests' threaded cases
under ThreadSanitizer, which this test mirrors through the binding.
"""

import threading
from concurrent.futures import ThreadPoolExecutor

import pytest

import bzdecode
from bzdecode import _core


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


_CALLS = {
    "read": lambda picture, path: bzdecode.read(picture),
    "decode": lambda picture, path: bzdecode.decode(picture),
    "load_bmp": lambda picture, path: bzdecode.load_bmp(path),
}


@pytest.mark.parametrize("name", sorted(_CALLS))
def test_other_threads_run_while_a_call_works(samples, name):
    # The core's gate stops the next call once it has let go of the GIL,
    # until another thread opens it. This thread can run Python, and so
    # open the gate while the call is held there, only if the call really
    # let go: nothing here depends on how soon a thread wakes.
    picture = bzdecode.load_bmp(samples[0])
    returned = []
    worker = threading.Thread(target=lambda: returned.append(_CALLS[name](picture, samples[0])))
    _core._gate_arm()
    worker.start()
    try:
        held = _core._gate_wait_held()
        working_meanwhile = not returned
    finally:
        opened = _core._gate_open()
        worker.join()
    assert held, "the call never stopped at the gate (or held the GIL there)"
    assert working_meanwhile
    assert opened, "the call gave up waiting at the gate: it kept the GIL"
    assert returned and returned[0] is not None and len(returned[0]) > 0
