// The service worker: a second visit plays with no network.
// - Each build's worker keeps its own build's files only, in a cache named after the build, and
//   keeps a copy only once its size and SHA-256 are what the build's list says: a reply cut
//   short or damaged is fetched again past the HTTP cache, never kept.
// - A build's cache is marked complete once every file of a visit is in it; only then are the
//   caches of other builds dropped, so a deploy never leaves a player with no complete build.
// - With no network a page opens the index.html of a complete build: this one's, else the one
//   before it, whose files are still kept.
var BUILD = '@VERSION@';
var CACHE = 'hopdash-' + BUILD;
var PREFIX = 'hopdash-';
// Every file of the build (relative to this worker): [bytes, integrity].
var FILES = @FILES@;
// What every visit needs: the page, its scripts and its manifest.
var CORE = @CORE@;
// Per screen density: the module and that density's packs.
var DENSITY = @DENSITY@;
// Stored in a cache once the whole of a visit is in it.
var COMPLETE = './.hopdash-complete';

function absolute(u) { return new URL(u, self.location.href).href; }
var expected = {};  // absolute url -> [bytes, integrity]
Object.keys(FILES).forEach(function (u) { expected[absolute(u)] = FILES[u]; });

function integrity(bytes) {
  return crypto.subtle.digest('SHA-256', bytes).then(function (d) {
    return 'sha256-' + btoa(String.fromCharCode.apply(null, new Uint8Array(d)));
  });
}
function isExpected(url, bytes) {
  var want = expected[url];
  if (!want || bytes.byteLength !== want[0]) return Promise.resolve(false);
  return integrity(bytes).then(function (h) { return h === want[1]; });
}
// A copy of the reply fit to keep under url (exactly this build's file), or null.
function checkedCopy(url, reply) {
  if (!reply || !reply.ok) return Promise.resolve(null);
  var type = reply.headers.get('Content-Type');
  return reply.arrayBuffer().then(function (bytes) {
    return isExpected(url, bytes).then(function (ok) {
      return ok ? new Response(bytes, { status: 200, headers: type ? { 'Content-Type': type } : {} }) : null;
    });
  }, function () { return null; });
}
// This build's file, checked: first the HTTP cache's copy as it is (the page that registered
// this worker has just fetched it: the page itself is not downloaded a second time), then, when
// that copy is missing or not right (another build's page, a reply cut short, which stays cut
// short however often it is read), from the network past the HTTP cache.
function fetchChecked(url) {
  return fetch(new Request(url, { cache: 'force-cache' })).then(function (r) { return checkedCopy(url, r); },
    function () { return null; })
    .then(function (copy) {
      return copy || fetch(new Request(url, { cache: 'reload' })).then(function (r) { return checkedCopy(url, r); });
    }).then(function (copy) {
      if (!copy) throw new Error(url + ' is not the file this build expects');
      return copy;
    });
}
// Every one of urls in the cache and right: a kept copy is checked again, a wrong one replaced.
function keepAll(cache, urls) {
  return Promise.all(urls.map(function (u) {
    var url = absolute(u);
    return cache.match(url).then(function (hit) {
      return hit ? hit.arrayBuffer().then(function (b) { return isExpected(url, b); }) : false;
    }).then(function (right) {
      if (!right) return fetchChecked(url).then(function (copy) { return cache.put(url, copy); });
    });
  }));
}
function isComplete(name) {
  return caches.open(name).then(function (c) { return c.match(absolute(COMPLETE)); }).then(function (r) { return !!r; });
}
function otherCaches() {
  return caches.keys().then(function (keys) {
    return keys.filter(function (k) { return k.indexOf(PREFIX) === 0 && k !== CACHE; });
  });
}
function dropOthers() {
  return otherCaches().then(function (keys) { return Promise.all(keys.map(function (k) { return caches.delete(k); })); });
}
// The page a visit with no network opens: of this build when its cache is complete, else of
// the newest other build whose cache is.
function offlinePage() {
  return isComplete(CACHE).then(function (mine) {
    if (mine) return CACHE;
    return otherCaches().then(function (keys) {
      return Promise.all(keys.map(isComplete)).then(function (complete) {
        for (var i = keys.length - 1; i >= 0; --i) if (complete[i]) return keys[i];
        return CACHE;  // nothing complete: this build's page says what is missing
      });
    });
  }).then(function (name) {
    return caches.open(name).then(function (c) { return c.match(absolute('./')); });
  });
}

self.addEventListener('install', function (e) {
  e.waitUntil(caches.open(CACHE).then(function (c) { return keepAll(c, CORE); }).then(function () {
    return self.skipWaiting();
  }));
});

self.addEventListener('activate', function (e) {
  e.waitUntil(isComplete(CACHE).then(function (done) { if (done) return dropOthers(); })
    .then(function () { return self.clients.claim(); }));
});

// A page of this build names its density once it has all of its files (they come from the
// browser's own cache); a page of another build is told no. The reply says when all is kept.
self.addEventListener('message', function (e) {
  var d = e.data;
  if (!d || !d.keep) return;
  var port = e.ports && e.ports[0];
  var reply = function (text) { if (port) port.postMessage(text); };
  if (d.keep !== BUILD) { reply('other build: this worker is of build ' + BUILD); return; }
  var files = DENSITY[d.density];
  if (!files) { reply('not kept: no density ' + d.density); return; }
  e.waitUntil(caches.open(CACHE).then(function (c) {
    return keepAll(c, CORE.concat(files)).then(function () { return c.put(absolute(COMPLETE), new Response(String(d.density))); });
  }).then(function () {
    // A worker still installing leaves that to its activation.
    var me = self.serviceWorker;
    if (!me || me.state === 'activating' || me.state === 'activated') return dropOthers();
  }).then(function () { reply('kept'); }, function (err) { reply('failed: ' + err); }));
});

self.addEventListener('fetch', function (e) {
  var req = e.request;
  var url = new URL(req.url);
  if (req.method !== 'GET' || url.origin !== self.location.origin) return;
  if (req.mode === 'navigate') {
    // The page from the network when there is one (a new build shows at once), else a kept one.
    // A page from the network is never kept here: it may be of another build.
    e.respondWith(fetch(req).then(function (r) {
      return r.ok ? r : offlinePage().then(function (kept) { return kept || r; });
    }, function () {
      return offlinePage().then(function (kept) { return kept || Response.error(); });
    }));
    return;
  }
  var later = null;
  var fromNetwork = false;
  function network() { fromNetwork = true; return fetch(req); }
  var replied;
  if (req.cache === 'reload' || req.cache === 'no-store') {
    // The page found its copy damaged: the network's, kept in its place if it is right.
    replied = network();
  } else {
    replied = caches.open(CACHE).then(function (c) { return c.match(req); }).then(function (hit) {
      return hit || caches.match(req);  // an older build's page, still open or opened offline
    }).then(function (hit) { return hit || network(); });
  }
  replied = replied.then(function (r) {
    if (fromNetwork && r.ok && expected[req.url]) {
      later = checkedCopy(req.url, r.clone()).then(function (copy) {
        if (copy) return caches.open(CACHE).then(function (c) { return c.put(req.url, copy); });
      });
    }
    return r;
  });
  e.respondWith(replied);
  e.waitUntil(replied.then(function () { return later; }, function () {}));
});
