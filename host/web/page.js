// The page around the game: passes the URL's query to the game (?seed=N, ?level=N,
// ?survival), shows loading and start-up problems, and says when the game has ended.
(function () {
  var status = document.getElementById('status');
  var args = [];
  var query = new URLSearchParams(location.search);
  ['seed', 'level'].forEach(function (k) { if (query.has(k)) args.push('--' + k, query.get(k)); });
  if (query.has('survival')) args.push('--survival');

  window.Module = {
    canvas: document.getElementById('canvas'),
    arguments: args,
    print: function (t) { console.log(t); },
    printErr: function (t) { console.warn(t); },
    setStatus: function (t) { if (t) status.textContent = t; },
    onFirstFrame: function () { status.hidden = true; },
    onStartFailed: function () {
      status.hidden = false;
      status.textContent = 'The game cannot start here (no WebGL?).';
    },
    // localStorage refused a save (full, or blocked by the browser's settings): said once, and
    // the game plays on.
    onStorageRefused: function () {
      var notice = document.getElementById('nosave');
      notice.hidden = false;
      setTimeout(function () { notice.hidden = true; }, 15000);
    },
    // Back on the home menu ends the game, as on the desktop; the page offers a new start.
    onGameEnded: function () {
      document.getElementById('ended').hidden = false;
      document.getElementById('again').focus();  // Space or Enter starts again
    },
  };
  document.getElementById('again').addEventListener('click', function () { location.reload(); });
  window.addEventListener('error', function (e) {
    status.hidden = false;
    status.textContent = 'The game stopped: ' + e.message;
  });
})();
