#!/bin/sh
# The JavaScript package: builds the WebAssembly module with emscripten
# (emcmake), checks its SIMD truncation, reads a seeded set of libzint
# scenes through it and requires the native build's results (every code,
# byte, field and corner bit, see web/test/compare-native.mjs), checks the
# TypeScript declarations, runs the package's Node tests, packs it and
# reads a picture with the packed file installed into a fresh folder, then
# tests the scanning page in Debian's chromium (headless, through
# playwright-core).
#
#   scripts/test-web.sh [NATIVE_BUILD_DIR]
#
# NATIVE_BUILD_DIR (default build/ci) is a native build with tests, which
# makes the pictures and this machine's results on them; it is configured
# and built here when it has no picture program yet. npm's downloads are
# cached in build/npm-cache.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/install-deps.sh web
native=${1:-build/ci}
if [ ! -x "$native/tests/bzdecode_web_pictures" ]; then
    scripts/install-deps.sh test
    cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBZDECODE_WERROR=ON \
        -DBZDECODE_BUILD_TESTS=ON
    cmake --build "$native" -j"$(nproc)" --target bzdecode_web_pictures
fi
case "$native" in /*) ;; *) native=$root/$native ;; esac

BZDECODE_WASM_BUILD=$root/build/ci-wasm web/build.sh
# The one WebAssembly-specific piece of the SSE2 kernels (TruncatePair)
# on the edge values that the native test holds to x86's instruction.
NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs" \
    cmake --build "$root/build/ci-wasm" -j"$(nproc)" --target bzdecode_wasm_checks
node "$root/build/ci-wasm/web/bzdecode-wasm-checks.cjs"

work=$root/build/ci-web
rm -rf "$work"
mkdir -p "$work/set" "$work/page" "$work/fresh"
"$native/tests/bzdecode_web_pictures" set "$work/set" 4 20270104
"$native/tests/bzdecode_web_pictures" page "$work/page"

cd web
# The tests' packages (playwright-core, typescript, zxing-wasm), as the
# lock file pins them; playwright-core is told to fetch no browser.
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --cache "$root/build/npm-cache" --prefer-offline \
    --no-audit --no-fund --loglevel=error
npx --no-install tsc -p tsconfig.json
node test/compare-native.mjs "$work/set"
BZDECODE_WEB_PICTURES="$work/page" node --test test/unit.test.mjs

# The packed package, installed into a fresh folder, read from Node.
npm pack --pack-destination "$work" --loglevel=error > "$work/pack.txt"
cp test/installed-check.mjs test/pgm.js "$work/fresh/"
cd "$work/fresh"
printf '{"name": "fresh", "private": true, "type": "module"}\n' > package.json
npm install --offline --no-audit --no-fund --loglevel=error "$work/$(tail -n 1 "$work/pack.txt")"
node installed-check.mjs "$work/page"

cd "$root/web"
BZDECODE_WEB_PICTURES="$work/page" CHROMIUM=/usr/bin/chromium node --test test/browser.test.mjs
