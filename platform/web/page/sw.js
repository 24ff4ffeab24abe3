// Keeps a copy of the page's files, so that after the first visit the page opens and works
// without a network. Online, each file comes from the server as it would without this worker;
// only when the server cannot be reached does the copy answer. The copy is one version of the
// page, whole: the build writes into VERSION a digest of the page's other files, so that a
// new version is a new worker, which fetches all the files afresh into a cache of its own
// and, once it has them, removes the copies of every version before it.
'use strict';
const VERSION = '@PAGE_VERSION@';
const CACHE = `bmedit-${VERSION}`;
const FILES = ['index.html', 'style.css', 'bmedit.js', 'bmedit.wasm', 'sw.js',
  'manifest.webmanifest', 'icon.svg', 'icon.png', 'icon-maskable.png'];
// The page's address and index.html are one page, kept once.
const Kept = (url) => (url.pathname.endsWith('/') ? new URL('index.html', url) : url).href;

addEventListener('install', (event) => event.waitUntil(caches.open(CACHE)
  .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload' }))))
  .then(() => skipWaiting())));
addEventListener('activate', (event) => event.waitUntil(caches.keys()
  .then((names) => Promise.all(names.filter((name) => name !== CACHE)
    .map((name) => caches.delete(name))))
  .then(() => clients.claim())));
addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== location.origin) return;
  event.respondWith(fetch(request).catch(async (error) => {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(Kept(url), { ignoreSearch: true }) ||
      (request.mode === 'navigate' && await cache.match('index.html'));
    if (kept) return kept;
    throw error;
  }));
});
