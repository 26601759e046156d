// Keeps the game playable offline: every file of this build is cached on
// installation and served from the cache first; a new build (another
// version) replaces the old cache.
'use strict';
const CACHE = 'fizzlepop-@BUILD_VERSION@';
const FILES = ['./', 'index.html', 'game.js', 'game.wasm', 'game.data', 'assets.js', 'manifest.webmanifest',
               'icon-192.png', 'icon-512.png', 'icon-maskable-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('fizzlepop-') && name !== CACHE)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // The page's address may carry a query (?input=...): the page is the same.
  const url = new URL(request.url);
  const key = url.pathname.endsWith('/') || url.pathname.endsWith('/index.html') ? 'index.html' : request;
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(key, { ignoreSearch: key === 'index.html' }).then((hit) => hit || fetch(request))));
});
