// The service worker: a second visit plays with no network. Its cache is named after the build,
// so a new build's worker drops the old cache once it takes over.
var CACHE = 'hopdash-@VERSION@';
var CORE = @CORE@;
// Content-hashed files never change under their name: the cache may answer for them for ever.
var HASHED = /\.[0-9a-f]{12}\.[a-z]+$/;

self.addEventListener('install', function (e) {
  e.waitUntil(caches.open(CACHE).then(function (c) { return c.addAll(CORE); }).then(function () {
    return self.skipWaiting();
  }));
});

self.addEventListener('activate', function (e) {
  e.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k.indexOf('hopdash-') === 0 && k !== CACHE; })
      .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

// The page names the files it used (its density's packs, the module) once it has them all;
// they come from the browser's own cache, not the network. The reply says when they are kept.
self.addEventListener('message', function (e) {
  if (!e.data || !e.data.keep) return;
  var port = e.ports && e.ports[0];
  e.waitUntil(caches.open(CACHE).then(function (c) {
    return Promise.all(e.data.keep.map(function (u) {
      return c.match(u).then(function (hit) { return hit || c.add(u); });
    }));
  }).then(function () { if (port) port.postMessage('kept'); },
          function (err) { if (port) port.postMessage('failed: ' + err); }));
});

self.addEventListener('fetch', function (e) {
  var req = e.request;
  var url = new URL(req.url);
  if (req.method !== 'GET' || url.origin !== self.location.origin) return;
  if (req.mode === 'navigate') {
    // The page from the network when there is one (a new build shows at once), else the kept one.
    e.respondWith(fetch(req).then(function (r) {
      if (r.ok) {
        var copy = r.clone();
        caches.open(CACHE).then(function (c) { return c.put('./', copy); });
      }
      return r;
    }).catch(function () {
      return caches.open(CACHE).then(function (c) { return c.match('./'); }).then(function (r) {
        return r || Response.error();
      });
    }));
    return;
  }
  e.respondWith(caches.open(CACHE).then(function (c) {
    return c.match(req).then(function (hit) {
      return hit || fetch(req).then(function (r) {
        if (r.ok && HASHED.test(url.pathname)) c.put(req, r.clone());
        return r;
      });
    });
  }));
});
