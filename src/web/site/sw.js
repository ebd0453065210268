// Keeps the page working offline once it has loaded: every answer from the server is kept, and
// used only when the server cannot be reached.
// It holds what the page and its manifest need, so the installed page starts offline too, and
// every lesson of the library with its pictures, as the library's index lists them.
const CACHE = 'kv20-v4';
const FILES = [
  './', 'index.html', 'style.css', 'app.js', 'kv20.js', 'kv20.wasm',
  'manifest.webmanifest', 'icon-192.png', 'icon-512.png', 'faceplate-620.jpg',
  'faceplate-1240.jpg', 'lessons/index.json',
];

async function keepAll() {
  const cache = await caches.open(CACHE);
  await cache.addAll(FILES);
  const index = await (await cache.match('lessons/index.json')).json();
  await cache.addAll(index.flatMap((lesson) => lesson.files.map((f) => 'lessons/' + f)));
}

self.addEventListener('install', (e) => {
  e.waitUntil(keepAll().then(() => self.skipWaiting()));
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
      // The page's address may name a lesson (?lesson=NAME): it is the same page.
      .catch(() => caches.match(e.request, { ignoreSearch: true })),
  );
});
