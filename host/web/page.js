// The page around the game: passes the URL's query to the game (?seed=N, ?level=N,
// ?survival, ?renderer=webgl or canvas, ?repaint=whole, ?pacing=raf, ?resolution=screen), loads it (the loading screen, one density's packs,
// the failures a player can understand), says when the game has ended, and keeps it for a
// visit with no network.
(function () {
  var build = window.HD_BUILD;
  var status = document.getElementById('status');
  var message = document.getElementById('message');
  var bar = document.querySelector('#bar div');
  var retry = document.getElementById('retry');
  var waiting = document.getElementById('waiting');
  var canvas = document.getElementById('canvas');
  var args = [];
  var query = new URLSearchParams(location.search);
  ['seed', 'level', 'renderer', 'repaint', 'pacing', 'resolution'].forEach(function (k) { if (query.has(k)) args.push('--' + k, query.get(k)); });
  if (query.has('survival')) args.push('--survival');
  // A download that brings no byte for this long has stalled (tests shorten it).
  var stallMs = window.HD_STALL_MS || 15000;
  var started = false;  // the module runs: a failure from now on stops the game
  var firstFrameShown = false;

  function fail(text, again) {
    status.hidden = false;
    status.setAttribute('data-failed', '');
    message.textContent = text;
    retry.hidden = !again;
    retry.onclick = again ? function () {
      status.removeAttribute('data-failed');
      retry.hidden = true;
      message.textContent = 'Loading…';
      if (started) status.hidden = true;
      again();
    } : null;
  }
  function reload() { location.reload(); }

  // ---- what the browser must be able to do, checked before anything is downloaded ----
  function missingFeature() {
    if (typeof WebAssembly !== 'object' || !window.fetch || !window.Promise) return 'This browser is too old to run the game.';
    var probe = document.createElement('canvas');
    var gl = null;
    try { gl = probe.getContext('webgl') || probe.getContext('experimental-webgl'); } catch (e) {}
    if (gl) {
      var lose = gl.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();  // the probe gives its context back at once
      return null;
    }
    // Without WebGL the game draws on a 2D canvas (slower pictures, the same game).
    var flat = null;
    try { flat = document.createElement('canvas').getContext('2d'); } catch (e) {}
    if (!flat) return 'This browser cannot draw the game: neither WebGL nor a 2D canvas is available. Try another browser.';
    return null;
  }

  // ---- downloads that count their bytes ----
  var counted = {};  // url -> bytes so far, for the bar
  var barTotal = 0;
  function showBytes() {
    var sum = 0;
    for (var u in counted) sum += counted[u];
    bar.style.width = (barTotal ? Math.min(100, (100 * sum) / barTotal) : 0).toFixed(1) + '%';
    Module.loadedBytes = sum;
  }
  function Failure(text) { this.text = text; }
  function Damaged() {}  // not the bytes the build names: a copy cut short or spoilt
  // SubtleCrypto is there in a secure context (https, localhost), where the worker keeps files
  // too; a page on plain http elsewhere (a phone on the local network) checks sizes only, since
  // a fetch given an integrity holds the whole file back, leaving the bar and the stall watch
  // blind.
  var subtle = window.crypto && crypto.subtle;
  function integrity(bytes) {
    return subtle.digest('SHA-256', bytes).then(function (d) {
      return 'sha256-' + btoa(String.fromCharCode.apply(null, new Uint8Array(d)));
    });
  }
  // A file of the build ({url, bytes, integrity}); `fresh` goes past the worker's copy and the
  // HTTP cache, for a copy found damaged.
  function download(file, fresh) {
    var url = file.url;
    var size = file.bytes;
    var abort = new AbortController();
    var timer = null;
    var stalled = false;
    function watch() {
      clearTimeout(timer);
      timer = setTimeout(function () { stalled = true; abort.abort(); }, stallMs);
    }
    watch();
    counted[url] = 0;
    return fetch(url, { signal: abort.signal, cache: fresh ? 'reload' : 'default' }).then(function (r) {
      if (!r.ok) throw new Failure('The game\'s files could not be fetched (the server answered ' + r.status + ').');
      if (!r.body || !r.body.getReader) return r.arrayBuffer();
      var reader = r.body.getReader();
      var parts = [];
      var have = 0;
      function next() {
        return reader.read().then(function (c) {
          if (c.done) return;
          watch();
          parts.push(c.value);
          have += c.value.length;
          counted[url] = have;
          showBytes();
          return next();
        });
      }
      return next().then(function () {
        var all = new Uint8Array(have);
        var at = 0;
        parts.forEach(function (p) { all.set(p, at); at += p.length; });
        return all.buffer;
      });
    }).then(function (bytes) {
      clearTimeout(timer);
      if (size && bytes.byteLength !== size) throw new Damaged();
      if (!subtle) return bytes;
      return integrity(bytes).then(function (h) {
        if (h !== file.integrity) throw new Damaged();
        return bytes;
      });
    }).then(function (bytes) {
      counted[url] = size || bytes.byteLength;
      showBytes();
      return bytes;
    }, function (e) {
      clearTimeout(timer);
      counted[url] = 0;
      showBytes();
      if (e instanceof Failure || e instanceof Damaged) throw e;
      throw new Failure(stalled ? 'The download stopped. Check your connection, then try again.'
                                : 'The game could not be downloaded. Check your connection, then try again.');
    });
  }

  // A damaged copy is fetched once more from the network before the player is told.
  function checkedDownload(file) {
    return download(file, false).catch(function (e) {
      if (!(e instanceof Damaged)) throw e;
      console.warn('hopdash: ' + file.url + ' was damaged; fetched again');
      return download(file, true);
    }).catch(function (e) {
      if (e instanceof Damaged) throw new Failure('A file of the game came damaged, even fetched again. Check your connection, then try again.');
      throw e;
    });
  }

  // ---- packs: one density's pictures, what the home menu shows first ----
  var density = (function () {
    var box = canvas.getBoundingClientRect();
    var ratio = window.devicePixelRatio || 1;
    // As the renderer decides: from one and a half pixels per design unit the @2x pictures.
    return Math.min((box.width * ratio) / 960, (box.height * ratio) / 640) >= 1.5 ? 2 : 1;
  })();
  var packs = {};  // name -> {record, state: 'waiting'|'fetching'|'there'|'failed', promise}
  Object.keys(build.packs).forEach(function (n) { packs[n] = { name: n, record: build.packs[n], state: 'waiting' }; });
  var arrivals = {};  // path -> [resolve...]
  function packFor(file) {
    var order = ['first-' + density + 'x', 'rest-' + density + 'x', 'music', 'first-' + (3 - density) + 'x',
                 'rest-' + (3 - density) + 'x'];
    for (var i = 0; i < order.length; ++i) {
      var p = packs[order[i]];
      if (p.record.files.some(function (f) { return f[0] === file; })) return p;
    }
    return null;
  }
  function unpack(p, bytes) {
    var at = 0;
    var FS = Module.FS;
    FS.mkdirTree('/Resources');
    p.record.files.forEach(function (f) {
      var path = '/Resources/' + f[0];
      // A file of the same name from another pack is the same file.
      if (!FS.analyzePath(path).exists) FS.writeFile(path, new Uint8Array(bytes, at, f[1]));
      at += f[1];
      (arrivals[path] || []).forEach(function (resolve) { resolve(); });
      delete arrivals[path];
    });
  }
  function fetchPack(p) {
    if (p.state === 'fetching' || p.state === 'there') return p.promise;
    p.state = 'fetching';
    p.promise = checkedDownload(p.record).then(function (bytes) {
      if (started) unpack(p, bytes); else p.bytes = bytes;
      p.state = 'there';
      if (started) keepForOffline();
    }, function (e) {
      p.state = 'failed';
      throw e;
    });
    return p.promise;
  }

  // ---- the module ----
  var wasmBytes = null;
  window.Module = {
    canvas: canvas,
    arguments: args,
    print: function (t) { console.log(t); },
    printErr: function (t) { console.warn(t); },
    locateFile: function (name) { return name.slice(-5) === '.wasm' ? build.wasm.url : name; },
    instantiateWasm: function (imports, done) {
      WebAssembly.instantiate(wasmBytes, imports).then(function (r) {
        wasmBytes = null;
        done(r.instance, r.module);
      }, function () {
        fail('The game could not start in this browser (its code did not compile). Try another browser.', reload);
      });
      return {};
    },
    preRun: [function () {
      started = true;
      Object.keys(packs).forEach(function (n) {
        if (packs[n].bytes) { unpack(packs[n], packs[n].bytes); packs[n].bytes = null; }
      });
    }],
    // Every file the game has but not yet here, with a picture's size: {name: [width, height]}.
    hdCatalogue: function () {
      var out = {};
      var lists = Object.keys(packs).map(function (n) { return packs[n].record.files; }).concat([build.unpacked]);
      lists.forEach(function (files) {
        files.forEach(function (f) {
          if (!Module.FS.analyzePath('/Resources/' + f[0]).exists) out[f[0]] = [f[2], f[3]];
        });
      });
      return JSON.stringify(out);
    },
    // The game waits for these files (its pictures on show): fetched now if not on their way.
    hdWant: function (file) {
      var p = packFor(file);
      if (!p) return;
      if (p.state === 'failed') {
        fail('Some of the game\'s pictures could not be downloaded. Check your connection, then try again.',
             function () { fetchPack(p).catch(packFailed); });
      } else {
        fetchPack(p).catch(packFailed);
      }
    },
    hdWaiting: function (on) { waiting.hidden = !on; },
    // For tests and developers: each pack's state (waiting, fetching, there, failed).
    hdPackStates: function () {
      var out = {};
      Object.keys(packs).forEach(function (n) { out[n] = packs[n].state; });
      return out;
    },
    // Resolves once path (under /Resources) is in the file system.
    hdFileArrived: function (path) {
      if (Module.FS.analyzePath(path).exists) return Promise.resolve();
      // The home tune is asked for at once, but never before the first frame: it would share
      // the network with what the first frame needs, and it sounds only after a tap anyway.
      var p = packFor(path.replace(/^\/Resources\//, ''));
      if (p && firstFrameShown) fetchPack(p).catch(packFailed);
      return new Promise(function (resolve) { (arrivals[path] = arrivals[path] || []).push(resolve); });
    },
    onFirstFrame: function () {
      firstFrameShown = true;
      status.hidden = true;
      showBytes();
      Module.bytesBeforeFirstFrame = Module.loadedBytes;
      // What the other screens need, after the first frame, one pack at a time.
      var later = ['rest-' + density + 'x', 'music'];
      (function next() {
        if (!later.length) return;
        fetchPack(packs[later.shift()]).then(next, function () { /* fetched again when the game wants it */ });
      })();
      registerWorker();
    },
    onStartFailed: function () {
      fail('The game cannot start here: this browser lets it draw neither with WebGL nor on a 2D canvas.', null);
    },
    // localStorage refused a save (full, or blocked by the browser's settings): said once, and
    // the game plays on; said again only if saves went through meanwhile and then failed.
    onStorageRefused: function () {
      var notice = document.getElementById('nosave');
      notice.hidden = false;
      clearTimeout(notice.timer);
      notice.timer = setTimeout(function () { notice.hidden = true; }, 15000);
    },
    onStorageKept: function () {
      var notice = document.getElementById('nosave');
      clearTimeout(notice.timer);
      notice.hidden = true;
    },
    // Back on the home menu ends the game, as on the desktop; the page offers a new start.
    onGameEnded: function () {
      document.getElementById('ended').hidden = false;
      document.getElementById('again').focus();  // Space or Enter starts again
    },
  };
  function packFailed() { /* shown when the game waits for the pack (hdWant) */ }

  // ---- start: the module and the first pack together, the bar counting all of it ----
  function load() {
    var first = packs['first-' + density + 'x'];
    barTotal = build.wasm.bytes + build.glue.bytes + first.record.bytes;
    Module.densityLoaded = density;
    var glue = checkedDownload(build.glue);
    var wasm = wasmBytes ? Promise.resolve(wasmBytes) : checkedDownload(build.wasm);
    Promise.all([wasm, glue, fetchPack(first)]).then(function (got) {
      wasmBytes = got[0];
      var script = document.createElement('script');
      script.src = URL.createObjectURL(new Blob([got[1]], { type: 'text/javascript' }));
      script.onerror = function () { fail('The game could not start in this browser.', reload); };
      document.body.appendChild(script);
    }, function (e) {
      fail(e.text || String(e), load);
    });
  }

  // ---- a second visit with no network ----
  var registration = null;
  function registerWorker() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').then(function (reg) {
      registration = reg;
      keepForOffline();
    }, function (e) {
      console.warn('hopdash: no offline copy: ' + e);
    });
  }
  // Once this density's packs are all here, this build's worker keeps them: the registration's
  // newest worker. A worker of another build says no and keeps nothing; when it is an older
  // one, this build's comes with an update of the registration, asked for once.
  function keepForOffline(updated) {
    if (!registration || !started) return;
    var mine = ['first-' + density + 'x', 'rest-' + density + 'x', 'music'];
    if (!mine.every(function (n) { return packs[n].state === 'there'; })) return;
    var worker = registration.installing || registration.waiting || registration.active;
    if (!worker) return;
    var channel = new MessageChannel();
    channel.port1.onmessage = function (e) {
      Module.offlineReady = e.data === 'kept';
      if (Module.offlineReady) return;
      if (!updated && /^other build/.test(e.data)) {
        registration.update().then(function () { keepForOffline(true); }, function (err) {
          console.warn('hopdash: no offline copy: ' + err);
        });
        return;
      }
      console.warn('hopdash: no offline copy: ' + e.data);
    };
    worker.postMessage({ keep: build.version, density: density }, [channel.port2]);
  }

  // ---- full screen: a phone's first tap asks for it and a landscape lock; a button elsewhere ----
  var root = document.documentElement;
  var phone = window.matchMedia && matchMedia('(pointer: coarse)').matches;
  function goFullScreen() {
    if (!root.requestFullscreen || document.fullscreenElement) return;
    root.requestFullscreen({ navigationUI: 'hide' }).then(function () {
      if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape');
    }).catch(function () { /* the browser said no: the game plays in the page */ });
  }
  if (phone) {
    window.addEventListener('pointerup', function first(e) {
      if (e.pointerType !== 'touch') return;
      window.removeEventListener('pointerup', first, true);
      goFullScreen();
    }, true);
  } else if (root.requestFullscreen) {
    var button = document.getElementById('fullscreen');
    button.hidden = false;
    button.addEventListener('click', function () {
      if (document.fullscreenElement) document.exitFullscreen(); else goFullScreen();
      canvas.focus();
    });
    document.addEventListener('fullscreenchange', function () {
      button.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
    });
  }

  document.getElementById('again').addEventListener('click', reload);
  window.addEventListener('error', function (e) {
    fail('The game stopped: ' + e.message, reload);
  });
  window.addEventListener('unhandledrejection', function (e) {
    fail('The game stopped: ' + (e.reason && e.reason.message || e.reason), reload);
  });

  // Called by index.html's loader once every script of the page has run.
  Module.hdStart = function () {
    var missing = missingFeature();
    if (missing) fail(missing, null); else load();
  };
})();
