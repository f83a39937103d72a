// Shared runs: after a pass or a survival run the page offers "Share this run", a link whose
// fragment (#run=...) carries the run's replay; a page opened on such a link watches the run on a
// store of its own (the player's progress is neither read by the game nor written), says what it
// came to, and offers to play that level (when this player has it open) or the survival run.
// The game does the recording, the link's format and its checks (common/ReplayLink); this file
// only shows them. Loaded after page.js, before the game's module starts.
(function () {
  var Module = window.Module;
  var byId = function (id) { return document.getElementById(id); };
  var share = byId('share');
  var notice = byId('runnotice');
  var text = byId('runtext');
  var field = byId('runlink');
  var buttons = byId('runbuttons');
  var bar = byId('watchbar');
  Module.keptRuns = [];  // every run kept this visit, for tests and the console

  var watched = /(^|[#&])run=/.test(location.hash);
  if (watched) Module.arguments.push('--watch', location.hash.slice(1));
  // A new link pasted into this tab changes only the fragment: start over on it.
  window.addEventListener('hashchange', function () { if (/(^|[#&])run=/.test(location.hash)) location.reload(); });
  // A tab closed in the middle of a run keeps it as left, as the desktop does.
  window.addEventListener('pagehide', function () { if (Module._hd_web_page_leaving) Module._hd_web_page_leaving(); });

  function pageWithout(query) { return location.pathname + (query || ''); }
  function button(label, action) {
    var b = document.createElement('button');
    b.type = 'button';
    b.textContent = label;
    b.addEventListener('click', action);
    buttons.appendChild(b);
    return b;
  }
  function show(message, link, overResult) {
    notice.classList.toggle('over-result', !!overResult);
    text.textContent = message;
    field.hidden = !link;
    field.value = link || '';
    buttons.textContent = '';
    notice.hidden = false;
  }
  function close() {
    notice.hidden = true;
    byId('canvas').focus();
  }

  // ---- sharing ----
  var offered = null;
  Module.onRunKept = function (run) {
    Module.keptRuns.push(run);
    if (!run.link) return;
    offered = run;
    share.hidden = false;
  };
  Module.onShareGone = function () {
    offered = null;
    share.hidden = true;
  };
  share.addEventListener('click', function () {
    if (!offered) return;
    // A published site names the address it is served from: a link made while trying it out
    // elsewhere still opens the public page.
    var base = window.HD_BUILD && window.HD_BUILD.base;
    var link = (base ? base.split('#')[0] : location.origin + pageWithout()) + '#run=' + offered.link;
    show('Share this run (' + offered.summary + '):', link);
    field.select();
    var copy = button('Copy the link', function () {
      navigator.clipboard.writeText(link).then(function () { copy.textContent = 'Copied'; },
        function () { field.select(); copy.textContent = 'Select and copy it'; });
    });
    if (!navigator.clipboard) copy.hidden = true;
    if (navigator.share) button('Share…', function () { navigator.share({ title: 'Hopdash', url: link }).catch(function () {}); });
    button('Close', close).focus();
  });

  // ---- watching ----
  // Whether this player has the level open, from his own saved progress (only read).
  function unlocked(level) {
    if (level === 1) return true;
    try {
      var saved = JSON.parse(localStorage.getItem('hopdash:settings.json') || '{}');
      return saved['lock' + level] === 1;
    } catch (e) {
      return false;
    }
  }
  function playGame() { location.href = pageWithout(); }
  // The watched run starts once every file of this density's packs is here (the page fetches
  // them as it would for the game), so its scene is built whole.
  function fetchAllThenWatch() {
    var d = Module.densityLoaded || 1;
    var files = [];
    // Every screen's pictures of this density (the sounds' packs come as the game asks for them).
    Object.keys(window.HD_BUILD.packs).filter(function (n) { return n.slice(-3) === '-' + d + 'x'; }).forEach(function (n) {
      var pack = window.HD_BUILD.packs[n];
      pack.files.forEach(function (f) { files.push(Module.hdFileArrived('/Resources/' + f[0])); });
    });
    Promise.all(files).then(function () { Module._hd_web_watch_run(); });
  }
  Module.onWatch = function (what) {
    Module.watch = what;
    if (what.loading) {
      bar.textContent = 'Loading a shared run: ' + what.loading + '…';
      bar.hidden = false;
      var first = Module.onFirstFrame;
      Module.onFirstFrame = function () {
        if (first) first();
        fetchAllThenWatch();
      };
    } else if (what.refused) {
      // The game's sentence says what is wrong with the link.
      show(what.refused.charAt(0).toUpperCase() + what.refused.slice(1) + '.');
      button('Play the game', playGame).focus();
    } else if (what.started) {
      bar.textContent = 'Watching a shared run: ' + what.started.what;
      bar.hidden = false;
    } else if (what.ended) {
      var e = what.ended;
      bar.hidden = true;
      var message;
      if (e.survival) {
        message = 'Survival run: ' + e.distance + ' m' + (e.ended ? '.' : ' (the run was left there).');
      } else if (e.stars > 0) {
        message = 'Level ' + e.level + ': passed with ' + e.stars + (e.stars === 1 ? ' star.' : ' stars.');
      } else {
        message = 'Level ' + e.level + (e.ended ? ': lost.' : ': the run was left there.');
      }
      show(message, null, true);
      var first;
      if (e.survival) {
        first = button('Play the survival run', function () { location.href = pageWithout('?survival'); });
      } else if (unlocked(e.level)) {
        first = button('Play level ' + e.level, function () { location.href = pageWithout('?level=' + e.level); });
      } else {
        var locked = document.createElement('div');
        locked.textContent = 'Level ' + e.level + ' is not open for you yet: pass the levels before it.';
        buttons.appendChild(locked);
      }
      var home = button('Play the game', playGame);
      button('Watch again', function () { location.reload(); });
      (first || home).focus();
    }
  };
})();
