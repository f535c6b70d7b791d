"""The Dask script, python3 -m bzdecode.dask_decode, on a cluster of two
worker processes gives what one process gives, and the work is shared."""

import json
import os
import shutil
import subprocess
import sys

import numpy as np
import pytest
from dask.distributed import Client, LocalCluster
from PIL import Image

SCRIPT = [sys.executable, "-m", "bzdecode.dask_decode"]


@pytest.fixture(scope="module")
def folder(tmp_path_factory, render_set):
    """Seeded renders, a blank picture, a file that is no picture, and one
    in a subfolder that only -r takes."""
    folder = tmp_path_factory.mktemp("dask_folder")
    for path in render_set:
        shutil.copy(path, folder)
    Image.fromarray(np.full((80, 200), 255, np.uint8)).save(folder / "blank.png")
    (folder / "notes.txt").write_text("not a picture\n")
    (folder / "deeper").mkdir()
    shutil.copy(render_set[0], folder / "deeper" / "copy.bmp")
    return folder


def run_script(folder, *options):
    done = subprocess.run(SCRIPT + [str(folder), *options], capture_output=True, text=True,
                          timeout=300)
    assert done.returncode in (0, 1), done.stderr
    # Lines end at "\n" alone: a payload's text may hold U+0085 or U+2028,
    # which JSON leaves as they are and str.splitlines would break at.
    return done.returncode, [json.loads(line) for line in done.stdout.split("\n") if line]


def without_process(results):
    return [{k: v for k, v in r.items() if k not in ("pid", "host")} for r in results]


@pytest.fixture(scope="module")
def one_process(folder):
    """The reference: every file read in the script's own process."""
    return run_script(folder, "--scheduler", "synchronous")


def test_one_process_lists_every_picture_with_its_outcome(folder, render_set, one_process):
    status, results = one_process
    assert status == 1  # the blank picture gives no symbol
    # Files named as pictures, as the tool's -r takes them: not notes.txt.
    assert [r["file"] for r in results] == sorted(str(p) for p in folder.iterdir()
                                                  if p.is_file() and p.name != "notes.txt")
    by_name = {os.path.basename(r["file"]): r for r in results}
    assert by_name["blank.png"]["status"] == "not-found"
    read = [r for r in results if r["status"] == "ok"]
    assert len(read) >= len(render_set) - 1
    assert len({r["pid"] for r in results}) == 1
    for r in read:
        (symbol,) = r["symbols"]
        assert symbol["rows"] >= 3 and symbol["read_by"] in ("decoder", "engine")
        # The renders hold no designators: UTF-8 where the bytes are, else
        # ISO 8859-1.
        payload = bytes.fromhex(symbol["hex"])
        try:
            assert payload.decode("utf-8") == symbol["text"]
        except UnicodeDecodeError:
            assert payload.decode("latin-1") == symbol["text"]


def test_several_worker_processes_share_the_work_and_agree(folder, one_process):
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                      dashboard_address=None) as cluster, Client(cluster) as client:
        client.wait_for_workers(2)
        worker_pids = set(client.run(os.getpid).values())
        status, results = run_script(folder, "--scheduler", cluster.scheduler_address,
                                     "--batch", "1")
    assert len(worker_pids) == 2 and os.getpid() not in worker_pids
    assert {r["pid"] for r in results} == worker_pids
    assert (status, without_process(results)) == (one_process[0], without_process(one_process[1]))


def test_local_cluster_of_the_script_agrees_with_one_process(folder, one_process):
    status, results = run_script(folder, "--scheduler", "local", "--workers", "2", "--batch", "2")
    assert len({r["pid"] for r in results}) == 2
    assert (status, without_process(results)) == (one_process[0], without_process(one_process[1]))


def test_recursive_run_takes_subfolders(folder, one_process):
    _, results = run_script(folder, "-r", "--scheduler", "synchronous")
    subfolder = [r for r in results if os.sep + "deeper" + os.sep in r["file"]]
    assert [os.path.basename(r["file"]) for r in subfolder] == ["copy.bmp"]
    assert len(results) == len(one_process[1]) + 1


def test_files_not_named_as_pictures_are_skipped_and_reported(folder):
    done = subprocess.run(SCRIPT + [str(folder), "--scheduler", "synchronous"], capture_output=True,
                          text=True, timeout=300)
    assert "skipped 1 file not named as pictures (notes.txt)" in done.stderr, done.stderr
    # --pattern '*' takes every file: the text file is then a refusal.
    status, results = run_script(folder, "--pattern", "*", "--scheduler", "synchronous")
    by_name = {os.path.basename(r["file"]): r for r in results}
    assert (by_name["notes.txt"]["status"], by_name["notes.txt"]["code"]) == ("error", 0x203)
    assert "not a picture this reader knows" in by_name["notes.txt"]["error"]


def test_pattern_keeps_the_matching_files(folder, one_process):
    status, results = run_script(folder, "--pattern", "render_*.bmp", "--scheduler", "synchronous")
    expected = [r for r in one_process[1] if os.path.basename(r["file"]).startswith("render_")]
    assert without_process(results) == without_process(expected)
    assert status == (0 if all(r["status"] == "ok" for r in expected) else 1)


def test_max_symbols_reads_more_symbols_of_a_file(tmp_path, zint_picture):
    payloads = [b"first of two", b"second of two"]
    pictures = [np.asarray(Image.open(zint_picture(p)).convert("L")) for p in payloads]
    height = max(p.shape[0] for p in pictures)
    both = np.hstack([np.pad(p, ((0, height - p.shape[0]), (20, 20)), constant_values=255)
                      for p in pictures])
    Image.fromarray(both).save(tmp_path / "two.png")
    counts = {}
    for options in ([], ["--max-symbols", "0"], ["--max-symbols", "2"]):
        status, (result,) = run_script(tmp_path, "--scheduler", "synchronous", *options)
        assert status == 0 and result["status"] == "ok"
        counts[" ".join(options)] = sorted(bytes.fromhex(s["hex"]) for s in result["symbols"])
    assert len(counts[""]) == 1 and counts[""][0] in payloads
    assert counts["--max-symbols 0"] == counts["--max-symbols 2"] == sorted(payloads)


@pytest.mark.parametrize("options, says", [
    (["--workers", "0"], "at least 1"),
    (["--effort", "hard"], "invalid choice"),
    (["--max-symbols", "-1"], "0 (every symbol)"),
])
def test_usage_errors_exit_with_2(folder, options, says):
    done = subprocess.run(SCRIPT + [str(folder), *options], capture_output=True, text=True)
    assert done.returncode == 2 and says in done.stderr
