// Keeps the game and its content so that the page starts without a network after the first visit.
// Every request goes to the network first (a new build is picked up at once); what it brings is
// kept, and what the network cannot bring comes from what was kept.
'use strict';

const KEPT = 'jigsaw-v1';
const GAME = ['./', 'index.html', 'page.js', 'jigsaw.js', 'jigsaw.wasm', 'jigsaw.json', 'jigsaw.data',
              'jigsaw-pictures.json', 'jigsaw-pictures.data', 'manifest.webmanifest',
              'icon-64.png', 'icon-128.png', 'icon-256.png'];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(KEPT).then(function (cache) { return cache.addAll(GAME); })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', function (event) {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then(function (response) {
    if (response.ok) {
      const copy = response.clone();
      caches.open(KEPT).then(function (cache) { return cache.put(request, copy); });
    }
    return response;
  }).catch(function () {
    return caches.match(request, { ignoreSearch: true }).then(function (kept) {
      return kept || Response.error();
    });
  }));
});
