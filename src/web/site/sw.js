// Keeps the page working offline once it has loaded: every answer from the server is kept, and
// used only when the server cannot be reached.
const CACHE = 'kv20-v1';
const FILES = ['./', 'index.html', 'style.css', 'app.js', 'kv20.js', 'kv20.wasm', 'faceplate.jpg'];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});
self.addEventListener('activate', (e) => e.waitUntil(self.clients.claim()));
self.addEventListener('fetch', (e) => {
  if (e.request.method !== 'GET') return;
  e.respondWith(
    fetch(e.request)
      .then((answer) => {
        const copy = answer.clone();
        if (answer.ok) caches.open(CACHE).then((c) => c.put(e.request, copy));
        return answer;
      })
      .catch(() => caches.match(e.request)),
  );
});
