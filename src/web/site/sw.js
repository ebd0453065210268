// Keeps the page working offline once it has loaded: every answer from the server is kept, and
// used only when the server cannot be reached.
// It holds what the page and its manifest need, so the installed page starts offline too.
const CACHE = 'kv20-v2';
const FILES = [
  './', 'index.html', 'style.css', 'app.js', 'kv20.js', 'kv20.wasm', 'manifest.webmanifest',
  'icon-192.png', 'icon-512.png', 'faceplate-620.jpg', 'faceplate-1240.jpg',
];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});
// Older caches go when this one takes over.
self.addEventListener('activate', (e) =>
  e.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()),
  ),
);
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
