// The page around the game: passes the URL's query to the game (?seed=N, ?level=N,
// ?survival, ?renderer=webgl or canvas, ?repaint=whole, ?pacing=raf, ?resolution=screen), loads it (the loading screen, one density's packs,
// the failures a player can understand), says when the game has ended, keeps it for a
// visit with no network, and makes the browser's Back the game's.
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
      if (firstFrameShown) status.hidden = true;  // the game's picture is back under it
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
          showWaiting();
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

  // ---- packs: one density's pictures, each screen's own, the home menu's first ----
  var density = (function () {
    var box = canvas.getBoundingClientRect();
    var ratio = window.devicePixelRatio || 1;
    // As the renderer decides: from one and a half pixels per design unit the @2x pictures.
    return Math.min((box.width * ratio) / 960, (box.height * ratio) / 640) >= 1.5 ? 2 : 1;
  })();
  var packs = {};  // name -> {record, state: 'waiting'|'fetching'|'there'|'failed', promise}
  Object.keys(build.packs).forEach(function (n) { packs[n] = { name: n, record: build.packs[n], state: 'waiting' }; });
  // This density's packs (a screen's are named "screen-2x"; the sounds' have no density), in
  // the build's order: the first screen's, then the screens after it.
  var own = Object.keys(packs).filter(function (n) { return !/-[0-9]x$/.test(n) || n.slice(-3) === '-' + density + 'x'; });
  var ownPack = function (screen) { return packs[screen + '-' + density + 'x'] || packs[screen]; };
  // What the module waits for: the files every first screen reads, and the home menu's pictures
  // unless a level or the run opens first (its pictures come as it waits for them).
  var starting = (query.has('level') || query.has('survival') ? ['first'] : ['first', 'home']).map(ownPack);
  var arrivals = {};  // path -> [resolve...]
  function packFor(file) {
    // The other density's packs last: a file only they hold (an unpacked one's neighbour) is rare.
    var order = own.concat(Object.keys(packs).filter(function (n) { return own.indexOf(n) < 0; }));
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
      if (p.onThere) p.onThere();
      if (started) {
        keepForOffline();
        fetchNext();
      }
    }, function (e) {
      p.state = 'failed';
      // A screen waits for it: the player is told, as the first load tells, with a Try again.
      if (p.wanted) failedWhileWaiting(p, e);
      throw e;
    });
    return p.promise;
  }

  // ---- what comes next: the screens one tap away, then, on a menu, all the rest ----
  // A screen's pictures come before it is shown: once the one on show has its own, the packs
  // of the screens a tap away are fetched, one at a time. What no near screen needs comes only
  // once the player has been on a menu a few seconds (never in the middle of a level or a run,
  // whose first minute should cost what it shows), so that a visit ends with every file kept
  // for the next one with no network.
  var NEAR = { HomeScene: ['common', 'select'], SelectLevelScene: ['common', 'level'] };
  var MENUS = { HomeScene: true, SelectLevelScene: true };
  var IDLE_MS = 3000;  // on a menu this long, the player reads or picks: the rest may come
  var screen = null;  // the scene on show, as the game names it
  var shownAt = 0;
  var idleTimer = null;
  var ended = false;  // the game has ended: nothing more is needed
  function fetchNext() {
    if (!firstFrameShown || !screen || ended) return;
    if (own.some(function (n) { return packs[n].state === 'fetching'; })) return;  // one at a time
    var next = (NEAR[screen] || []).map(ownPack).filter(function (p) { return p && p.state === 'waiting'; })[0];
    if (!next && MENUS[screen]) {
      var idleIn = shownAt + IDLE_MS - performance.now();
      if (idleIn > 0) {
        clearTimeout(idleTimer);
        idleTimer = setTimeout(fetchNext, idleIn);
        return;
      }
      next = own.map(function (n) { return packs[n]; }).filter(function (p) { return p.state === 'waiting'; })[0];
    }
    // A pack that failed here is fetched again when the game wants it.
    if (next) fetchPack(next).catch(function () {});
  }

  // ---- the player waits for a screen's pictures: how far they are, or why they do not come ----
  var waitingText = document.getElementById('waitingtext');
  var waitingBar = document.querySelector('#waitbar div');
  var waitingFor = [];  // the packs the screen on show waits for
  function showWaiting() {
    if (waiting.hidden) return;
    var have = 0, total = 0;
    waitingFor.forEach(function (p) {
      total += p.record.bytes;
      have += p.state === 'there' ? p.record.bytes : (counted[p.record.url] || 0);
    });
    var share = total ? Math.min(100, (100 * have) / total) : 0;
    waitingBar.style.width = share.toFixed(1) + '%';
    waitingText.textContent = 'Loading pictures… ' + Math.floor(share) + '%';
  }
  function failedWhileWaiting(p, e) {
    fail((e && e.text) || 'Some of the game\'s pictures could not be downloaded. Check your connection, then try again.',
         function () {
           // Every pack the screen waits for that failed, not only the one that said so.
           waitingFor.concat([p]).forEach(function (q) { if (q.state === 'failed') fetchPack(q).catch(function () {}); });
         });
  }

  // ---- the module ----
  // It compiles as soon as its bytes are here and right, while the first packs may still come;
  // the glue runs once it is here, and the game's main waits only for those packs.
  var compiling = null;  // the module's download and compile, until it fails
  var glueRunning = null;  // the glue's download and run, until it fails
  var haveModule;
  var compiled = new Promise(function (resolve) { haveModule = resolve; });
  function Refused() {}  // the browser cannot compile the module
  function refused() {
    fail('The game could not start in this browser (its code did not compile). Try another browser.', reload);
  }
  window.Module = {
    canvas: canvas,
    arguments: args,
    print: function (t) { console.log(t); },
    printErr: function (t) { console.warn(t); },
    locateFile: function (name) { return name.slice(-5) === '.wasm' ? build.wasm.url : name; },
    instantiateWasm: function (imports, done) {
      compiled.then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) { done(instance, module); });
      }).catch(refused);
      return {};
    },
    postRun: [function () { tellSafeArea(); }],
    preRun: [function () {
      started = true;
      Object.keys(packs).forEach(function (n) {
        if (packs[n].bytes) { unpack(packs[n], packs[n].bytes); packs[n].bytes = null; }
      });
      starting.forEach(function (p) {
        if (p.state === 'there') return;
        Module.addRunDependency('hd-pack-' + p.name);
        p.onThere = function () {
          p.onThere = null;
          Module.removeRunDependency('hd-pack-' + p.name);
        };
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
      p.wanted = true;
      if (waitingFor.indexOf(p) < 0) waitingFor.push(p);
      if (p.state === 'failed') failedWhileWaiting(p, null);
      else fetchPack(p).catch(packFailed);
      showWaiting();
    },
    hdWaiting: function (on) {
      waiting.hidden = !on;
      if (on) {
        showWaiting();
      } else {
        waitingFor.forEach(function (p) { p.wanted = false; });
        waitingFor = [];
      }
    },
    // The game shows another screen (its scene's name): the packs of the screens near it come next.
    hdScreen: function (name) {
      screen = name;
      shownAt = performance.now();
      fetchNext();
    },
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
      else if (p) p.wantedAfterFirstFrame = true;
      return new Promise(function (resolve) { (arrivals[path] = arrivals[path] || []).push(resolve); });
    },
    onFirstFrame: function () {
      firstFrameShown = true;
      status.hidden = true;
      showBytes();
      Module.bytesBeforeFirstFrame = Module.loadedBytes;
      // What the game asked for before its first frame (the tune) comes first.
      Object.keys(packs).forEach(function (n) {
        if (packs[n].wantedAfterFirstFrame) fetchPack(packs[n]).catch(packFailed);
      });
      fetchNext();
      registerWorker();
    },
    // The address named a level the player's progress has not opened: the level list shows.
    onLevelLocked: function (level) {
      var line = document.getElementById('locked');
      line.textContent = 'Level ' + level + ' is not open yet: pass the levels before it to play it.';
      line.hidden = false;
      clearTimeout(line.timer);
      line.timer = setTimeout(function () { line.hidden = true; }, 10000);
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
      ended = true;
      clearTimeout(idleTimer);
      document.getElementById('ended').hidden = false;
      document.getElementById('again').focus();  // Space or Enter starts again
    },
  };
  function packFailed() { /* shown when the game waits for the pack (hdWant) */ }

  // ---- start: the module, its glue and the first packs at once, the bar counting all of it ----
  function runGlue(text) {
    var script = document.createElement('script');
    script.src = URL.createObjectURL(new Blob([text], { type: 'text/javascript' }));
    script.onerror = function () { fail('The game could not start in this browser.', reload); };
    document.body.appendChild(script);
  }
  function load() {
    barTotal = starting.reduce(function (sum, p) { return sum + p.record.bytes; }, build.wasm.bytes + build.glue.bytes);
    Module.densityLoaded = density;
    if (!compiling) {
      compiling = checkedDownload(build.wasm).then(function (bytes) {
        return WebAssembly.compile(bytes).then(haveModule, function () { throw new Refused(); });
      });
      compiling.catch(function () { compiling = null; });
    }
    if (!glueRunning) {
      glueRunning = checkedDownload(build.glue).then(runGlue);
      glueRunning.catch(function () { glueRunning = null; });
    }
    Promise.all([compiling, glueRunning].concat(starting.map(fetchPack))).catch(function (e) {
      if (e instanceof Refused) refused();
      else fail(e.text || String(e), load);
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
    if (!own.every(function (n) { return packs[n].state === 'there'; })) return;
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

  // ---- the browser's Back is the game's Back ----
  // An entry of the game's own stands over the page's: Back takes it off (a popstate onto the
  // page's entry) and the game hears its Back, then the entry goes on again for the next one.
  // Where the game's Back would end it (the home menu) the page steps back for real, as an
  // installed app leaves on Back; no run is left behind there for a Forward to lose. Browsers
  // pass over entries put on before the visitor touched the page, so the entry goes on at the
  // player's first touch or key, and again at any later one after a Back that left it off.
  var GAME_ENTRY = 'hopdash-game';
  var onGameEntry = !!(history.state && history.state.hopdash === GAME_ENTRY);  // a reload keeps it
  function putGameEntry() {
    if (onGameEntry || !firstFrameShown || gameEnded()) return;
    history.pushState({ hopdash: GAME_ENTRY }, '');
    onGameEntry = true;
  }
  function gameEnded() { return !!(Module._hd_web_ended && Module._hd_web_ended()); }
  ['pointerdown', 'keydown', 'touchstart'].forEach(function (type) { window.addEventListener(type, putGameEntry, true); });
  window.addEventListener('popstate', function (e) {
    if (e.state && e.state.hopdash === GAME_ENTRY) {  // Forward onto the game's entry: nothing to do
      onGameEntry = true;
      return;
    }
    onGameEntry = false;
    if (!firstFrameShown || !Module._hd_web_browser_back) return;
    if (Module._hd_web_browser_back()) {
      history.back();
      return;
    }
    putGameEntry();
  });

  // ---- a hidden page: its audio device stops (web_audio.js holds the context suspended) ----
  document.addEventListener('visibilitychange', function () {
    var audio = Module.hdAudio;
    if (!audio) return;
    audio.hidden = document.hidden;
    audio.settle();
  });

  document.getElementById('again').addEventListener('click', reload);
  window.addEventListener('error', function (e) {
    fail('The game stopped: ' + e.message, reload);
  });
  window.addEventListener('unhandledrejection', function (e) {
    fail('The game stopped: ' + (e.reason && e.reason.message || e.reason), reload);
  });

  // ---- the screen's safe area: corner buttons keep clear of a notch and rounded corners ----
  // The insets come from CSS (env(safe-area-inset-*)), read off a probe that pads by them.
  var safeProbe = document.createElement('div');
  safeProbe.style.cssText = 'position:fixed;left:0;top:0;visibility:hidden;pointer-events:none;' +
    'padding:env(safe-area-inset-top,0px) env(safe-area-inset-right,0px) env(safe-area-inset-bottom,0px) env(safe-area-inset-left,0px)';
  document.body.appendChild(safeProbe);
  function tellSafeArea() {
    var Module = window.Module;
    if (!Module || typeof Module._hd_web_safe_area !== 'function') return;
    var s = getComputedStyle(safeProbe);
    Module._hd_web_safe_area(parseFloat(s.paddingLeft) || 0, parseFloat(s.paddingTop) || 0,
                             parseFloat(s.paddingRight) || 0, parseFloat(s.paddingBottom) || 0);
  }
  window.addEventListener('resize', tellSafeArea);
  window.addEventListener('orientationchange', tellSafeArea);

  // Called by index.html's loader once every script of the page has run.
  Module.hdStart = function () {
    var missing = missingFeature();
    if (missing) fail(missing, null); else load();
  };
})();
