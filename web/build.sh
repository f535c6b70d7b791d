#!/bin/sh
# Builds the WebAssembly module with Debian's emscripten through emcmake
# and copies it into dist/ (npm run build). BZDECODE_WASM_BUILD names the
# build folder (default: build/wasm of the repository); JOBS the parallel
# jobs (default: every core).
set -eu
cd "$(dirname "$0")"
root=$(cd .. && pwd)
build=${BZDECODE_WASM_BUILD:-$root/build/wasm}
# Debian's emcc runs its optimiser on the system's Node, which finds acorn
# there only through NODE_PATH.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBZDECODE_WERROR=ON \
    -DBZDECODE_BUILD_TESTS=OFF -DBZDECODE_BUILD_BENCHMARKS=OFF -DBZDECODE_BUILD_TOOLS=OFF \
    -DBZDECODE_PYTHON=OFF -Wno-dev > "$build.configure.log" 2>&1 ||
    { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target bzdecode_wasm
mkdir -p dist
cp "$build/web/bzdecode-core.mjs" "$build/web/bzdecode-core.wasm" dist/
echo "dist/bzdecode-core.wasm: $(wc -c < dist/bzdecode-core.wasm) bytes"
