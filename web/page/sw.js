// Keeps the page working offline once it has been loaded: every file it
// needs (the page, the package's module, its WebAssembly) is cached at
// install and served from the cache first; a new version of this file
// replaces the cache.
const CACHE = 'bzdecode-page-2';
const FILES = [
  './', './index.html', './style.css', './page.js', './worker.js', './manifest.webmanifest',
  '../index.js', '../lib/core.js', '../lib/heap.js', '../lib/input.js', '../lib/results.js',
  '../lib/text.js',
  '../dist/bzdecode-core.mjs', '../dist/bzdecode-core.wasm',
];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((key) => key !== CACHE).map((key) => caches.delete(key))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.match(event.request, { ignoreSearch: true })
    .then((cached) => cached ?? fetch(event.request)));
});
