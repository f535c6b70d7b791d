"""Decodes a folder of pictures through Dask, on one machine or a cluster.

    python3 -m bzdecode.dask_decode FOLDER [-r] [--pattern GLOB]
                                    [--scheduler ADDRESS|local|synchronous]
                                    [--workers N] [--batch N] [--effort E] [--max-symbols N]
                                    [--output FILE]

Every picture of FOLDER (with -r, of its subfolders too) is read: the
files named as pictures, as the command-line tool's -r takes them (.bmp,
.png, .jpg, .gif, .tif, .webp, .pgm and the like), or with --pattern those
whose names match GLOB (e.g. '*.dat'). The files passed over are counted
on standard error ("skipped 2 files not named as pictures (notes.txt,
sums.csv)"). Each is read with
bzdecode.read on a Dask worker, a batch of files per task, for up to
--max-symbols symbols a file (default 1; 0 for every one). One JSON object
per file is written, in the order of the sorted file names:

    {"file": ..., "status": "ok" | "not-found" | "error", "code": ..., "error": ...,
     "symbols": [{"hex": ..., "text": ..., "rows": ..., "columns": ..., "ec_level": ...,
                  "read_by": ...}], "pid": ..., "host": ...}

"code" and "error" are set for "error" only (the library's result code, or
null when the failure was not one of the library's). "pid" and "host" name
the process that read the file.

--scheduler: "local" (the default) starts a cluster of --workers worker
processes on this machine; "synchronous" reads every file in this process
without a cluster; any other value is the address of a running scheduler
(tcp://HOST:8786), whose workers must have bzdecode installed and see
FOLDER under the same path. Exit status: 0 when every file gave a symbol,
1 when any did not, 2 for a usage error.
"""

import argparse
import fnmatch
import json
import os
import socket
import sys

import bzdecode
from bzdecode import _core


def read_files(paths, effort="normal", max_symbols=1):
    """Reads each file of ``paths``, up to ``max_symbols`` symbols a file (0
    for every one); returns one result dict per file (the JSON objects
    above). Runs on a worker: it imports nothing but bzdecode."""
    results = []
    for path in paths:
        result = {"file": path, "status": "ok", "code": None, "error": None, "symbols": [],
                  "pid": os.getpid(), "host": socket.gethostname()}
        try:
            symbols = bzdecode.read(path, effort=effort, max_symbols=max_symbols)
        except bzdecode.Error as refused:
            result.update(status="error", code=refused.code, error=str(refused))
        except (OSError, TypeError, ValueError) as refused:
            result.update(status="error", error=str(refused))
        else:
            if not symbols:
                result["status"] = "not-found"
            result["symbols"] = [{"hex": s.payload.hex(), "text": s.text, "rows": s.rows,
                                  "columns": s.columns, "ec_level": s.ec_level,
                                  "read_by": s.path} for s in symbols]
        results.append(result)
    return results


def list_files(folder, recursive, pattern=None):
    """The regular files of ``folder`` (and its subfolders when
    ``recursive``) to read, and those passed over, as two sorted lists of
    path strings: without ``pattern`` the files named as pictures (as the
    tool's -r takes them), else those whose names match the glob
    ``pattern``."""
    if recursive:
        found = (os.path.join(top, name) for top, _, names in os.walk(folder) for name in names)
    else:
        found = (entry.path for entry in os.scandir(folder))
    taken, skipped = [], []
    for path in sorted(path for path in found if os.path.isfile(path)):
        name = os.path.basename(path)
        wanted = _core.is_picture_name(name) if pattern is None else fnmatch.fnmatch(name, pattern)
        (taken if wanted else skipped).append(path)
    return taken, skipped


def decode_folder(paths, scheduler, workers, batch, effort, max_symbols=1):
    """Reads ``paths`` through a Dask bag, ``batch`` files per task, on the
    scheduler named as for --scheduler; returns the results in path order."""
    import dask.bag

    batches = [paths[i:i + batch] for i in range(0, len(paths), batch)]
    bag = dask.bag.from_sequence(batches, npartitions=max(len(batches), 1)).map(read_files, effort, max_symbols)
    if scheduler == "synchronous":
        per_batch = bag.compute(scheduler="synchronous")
    else:
        from dask.distributed import Client, LocalCluster

        if scheduler == "local":
            with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                              dashboard_address=None) as cluster, Client(cluster) as client:
                # Every worker takes part, not only those up when the work starts.
                client.wait_for_workers(workers)
                per_batch = client.compute(bag).result()
        else:
            with Client(scheduler) as client:
                per_batch = client.compute(bag).result()
    return [result for results in per_batch for result in results]


def main(argv=None):
    """Runs the command line above; returns the exit status."""
    parser = argparse.ArgumentParser(prog="python3 -m bzdecode.dask_decode",
                                     description="Decodes a folder of pictures through Dask.")
    parser.add_argument("folder")
    parser.add_argument("-r", "--recursive", action="store_true", help="take subfolders too")
    parser.add_argument("--pattern", default=None,
                        help="the files whose names match this glob, e.g. '*.png' or '*' for every "
                             "file (default: the files named as pictures, as the tool's -r takes them)")
    parser.add_argument("--scheduler", default="local",
                        help="local (default), synchronous, or a scheduler's address")
    parser.add_argument("--workers", type=int, default=os.cpu_count() or 1,
                        help="worker processes of a local cluster (default: one per core)")
    parser.add_argument("--batch", type=int, default=8, help="files per task (default 8)")
    parser.add_argument("--effort", choices=["fast", "normal", "thorough"], default="normal")
    parser.add_argument("--max-symbols", type=int, default=1,
                        help="symbols read in each file (default 1; 0 for every one)")
    parser.add_argument("--output", help="write the JSON lines here instead of standard output")
    options = parser.parse_args(argv)
    if options.workers < 1 or options.batch < 1:
        parser.error("--workers and --batch are at least 1")
    if options.max_symbols < 0 or options.max_symbols > 2**31 - 1:
        parser.error("--max-symbols is 0 (every symbol) to 2147483647")
    if not os.path.isdir(options.folder):
        parser.error(f"{options.folder} is not a folder")
    paths, skipped = list_files(options.folder, options.recursive, options.pattern)
    if skipped:
        why = "not named as pictures" if options.pattern is None else f"not matching {options.pattern}"
        shown = ", ".join(os.path.relpath(path, options.folder) for path in skipped[:5])
        more = ", ..." if len(skipped) > 5 else ""
        print(f"dask_decode: skipped {len(skipped)} file{'s' if len(skipped) != 1 else ''} {why} "
              f"({shown}{more}); --pattern '*' reads every file", file=sys.stderr)
    results = decode_folder(paths, options.scheduler, options.workers, options.batch,
                            options.effort, options.max_symbols)
    out = open(options.output, "w", encoding="utf-8") if options.output else sys.stdout
    try:
        for result in results:
            out.write(json.dumps(result, ensure_ascii=False) + "\n")
    finally:
        if out is not sys.stdout:
            out.close()
    return 0 if all(result["status"] == "ok" for result in results) else 1


if __name__ == "__main__":
    sys.exit(main())
