// Keeps a copy of the page's files, so that after the first visit the page opens and works
// without a network. Online, each file comes from the server as it would without this worker,
// and its copy is renewed; only when the server cannot be reached does the copy answer. An
// update therefore arrives with the first visit online after it is published.
'use strict';
const CACHE = 'bmedit';
const FILES = ['./', 'index.html', 'style.css', 'bmedit.js', 'bmedit.wasm', 'sw.js',
  'manifest.webmanifest', 'icon.svg'];

addEventListener('install', (event) => event.waitUntil(
  caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => skipWaiting())));
addEventListener('activate', (event) => event.waitUntil(clients.claim()));
addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    try {
      const response = await fetch(request);
      if (response.status === 200) await cache.put(request, response.clone());
      return response;
    } catch (error) {
      const kept = await cache.match(request, { ignoreSearch: true }) ||
        (request.mode === 'navigate' && await cache.match('./'));
      if (kept) return kept;
      throw error;
    }
  })());
});
