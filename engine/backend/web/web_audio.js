// Web Audio for WebAudio.cpp: decoded buffers cached by path, one looped music source that
// pauses and resumes where it stood, effects through their own gain. The gains come from the
// C++ side with the engine's headroom in them, so the page mixes exactly as the desktop does. Browsers start an audio
// context suspended until the page is touched, so the first touch or key resumes it. A running
// context renders on an audio thread at the device's rate whether anything sounds or not, so it
// is made only once the game expects sound and runs only while it does or something sounds.
mergeInto(LibraryManager.library, {
  $HDA: {
    ctx: null, musicGain: null, effectsGain: null,  // both buses feed one limiter
    buffers: {},        // path -> Promise of an AudioBuffer (null when it does not decode)
    music: null,        // {path, loop, source, startedAt, offset, paused, generation}
    generation: 0,      // bumps at every music change, so a late decode starts nothing stale
    effects: [],        // sources still sounding
    musicVolume: 1, effectsVolume: 1,  // bus gains, set by WebAudio.cpp at once
    expected: false,    // a sound switch is on (the game says so)
    hidden: false,      // the page is hidden (page.js): no audio thread runs, whatever is wanted
    decoded: 0, failed: 0,
    context: function () {
      if (HDA.ctx) return HDA.ctx;
      var AC = window.AudioContext || window.webkitAudioContext;
      if (!AC) return null;
      HDA.ctx = new AC();
      // The last stage, as the desktop's limiter: at a 0 dB threshold it adds no make-up gain and
      // leaves the mix alone until the buses' headroom is not enough (three loud effects at once),
      // then holds the peaks near full scale rather than let the output clip.
      var limiter = HDA.ctx.createDynamicsCompressor();
      limiter.threshold.value = 0;
      limiter.knee.value = 0;
      limiter.ratio.value = 20;
      limiter.attack.value = 0.001;
      limiter.release.value = 0.08;
      limiter.connect(HDA.ctx.destination);
      HDA.musicGain = HDA.ctx.createGain();
      HDA.musicGain.gain.value = HDA.musicVolume;
      HDA.musicGain.connect(limiter);
      HDA.effectsGain = HDA.ctx.createGain();
      HDA.effectsGain.gain.value = HDA.effectsVolume;
      HDA.effectsGain.connect(limiter);
      return HDA.ctx;
    },
    buffer: function (path) {
      if (!(path in HDA.buffers)) {
        var ctx = HDA.context();
        // Checked by the C++ side to be there or on its way (the page fetches music late).
        var arrived = Module.hdFileArrived ? Module.hdFileArrived(path) : Promise.resolve();
        HDA.buffers[path] = arrived.then(function () {
          var bytes = FS.readFile(path);
          var copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
          return new Promise(function (resolve) {
            ctx.decodeAudioData(copy, function (b) { HDA.decoded++; resolve(b); },
                                function () { HDA.failed++; console.warn('audio: cannot decode ' + path); resolve(null); });
          });
        });
      }
      return HDA.buffers[path];
    },
    position: function (m) {
      if (!m.source) return m.offset;
      var p = m.offset + (HDA.ctx.currentTime - m.startedAt);
      var d = m.source.buffer.duration;
      return m.loop ? p % d : Math.min(p, d);
    },
    startMusic: function (m, buffer) {
      var s = HDA.ctx.createBufferSource();
      s.buffer = buffer;
      s.loop = m.loop;
      s.connect(HDA.musicGain);
      s.start(0, m.offset % buffer.duration);
      m.source = s;
      m.startedAt = HDA.ctx.currentTime;
      HDA.settle();  // a play sounds whatever the switches say
    },
    stopSource: function (m) {
      if (m && m.source) { try { m.source.stop(); } catch (e) {} m.source.disconnect(); m.source = null; }
    },
    sounding: function () { return !!(HDA.music && HDA.music.source) || HDA.effects.length > 0; },
    wanted: function () { return !HDA.hidden && (HDA.expected || HDA.sounding()); },
    // Runs the context while sound is expected or sounding, holds it otherwise. Its state changes
    // only once the switch is done, so what is wanted is asked again then.
    settle: function () {
      var ctx = HDA.ctx;
      if (!ctx) return;
      if (HDA.wanted() && ctx.state === 'suspended') {
        ctx.resume().then(function () { if (!HDA.wanted()) HDA.settle(); }, function () {});
      } else if (!HDA.wanted() && ctx.state === 'running') {
        ctx.suspend().then(function () { if (HDA.wanted()) HDA.settle(); }, function () {});
      }
    },
    // Called within a touch or key, where every browser lets a context start (some only there).
    unlock: function () {
      if (HDA.expected) HDA.context();
      HDA.settle();
    },
  },

  hd_audio_init__deps: ['$HDA'],
  hd_audio_init: function () {
    var unlock = function () { HDA.unlock(); };
    ['pointerdown', 'touchend', 'keydown', 'mousedown'].forEach(function (type) {
      window.addEventListener(type, unlock, true);
    });
    Module.hdAudio = HDA;  // tests and developers read the real playback state here
  },

  hd_audio_expect__deps: ['$HDA'],
  hd_audio_expect: function (on) {
    HDA.expected = !!on;
    HDA.settle();
  },

  hd_audio_play_music__deps: ['$HDA'],
  hd_audio_play_music: function (pathPtr, loop) {
    var path = UTF8ToString(pathPtr);
    if (!HDA.context()) return;
    HDA.stopSource(HDA.music);
    var m = {path: path, loop: !!loop, source: null, startedAt: 0, offset: 0, paused: false,
             generation: ++HDA.generation};
    HDA.music = m;
    HDA.buffer(path).then(function (b) {
      if (b && HDA.music === m && m.generation === HDA.generation && !m.paused) HDA.startMusic(m, b);
    });
  },

  hd_audio_stop_music__deps: ['$HDA'],
  hd_audio_stop_music: function () {
    HDA.stopSource(HDA.music);
    HDA.music = null;
    HDA.generation++;
    HDA.settle();
  },

  hd_audio_pause_music__deps: ['$HDA'],
  hd_audio_pause_music: function () {
    var m = HDA.music;
    if (!m || m.paused) return;
    m.offset = HDA.position(m);
    HDA.stopSource(m);
    m.paused = true;
    HDA.settle();
  },

  hd_audio_resume_music__deps: ['$HDA'],
  hd_audio_resume_music: function () {
    var m = HDA.music;
    if (!m || !m.paused) return;
    m.paused = false;
    HDA.buffer(m.path).then(function (b) {
      if (b && HDA.music === m && !m.paused && !m.source) HDA.startMusic(m, b);
    });
  },

  hd_audio_music_volume__deps: ['$HDA'],
  hd_audio_music_volume: function (v) {
    HDA.musicVolume = v;
    if (HDA.musicGain) HDA.musicGain.gain.value = v;
  },

  hd_audio_play_effect__deps: ['$HDA'],
  hd_audio_play_effect: function (pathPtr) {
    var path = UTF8ToString(pathPtr);
    if (!HDA.context()) return;
    HDA.buffer(path).then(function (b) {
      if (!b) return;
      var s = HDA.ctx.createBufferSource();
      s.buffer = b;
      s.connect(HDA.effectsGain);
      s.onended = function () {
        var i = HDA.effects.indexOf(s);
        if (i >= 0) HDA.effects.splice(i, 1);
        s.disconnect();
        HDA.settle();
      };
      HDA.effects.push(s);
      HDA.settle();
      s.start();
    });
  },

  hd_audio_stop_effects__deps: ['$HDA'],
  hd_audio_stop_effects: function () {
    HDA.effects.slice().forEach(function (s) { try { s.stop(); } catch (e) {} });
    HDA.effects = [];
    HDA.settle();
  },

  hd_audio_effects_volume__deps: ['$HDA'],
  hd_audio_effects_volume: function (v) {
    HDA.effectsVolume = v;
    if (HDA.effectsGain) HDA.effectsGain.gain.value = v;
  },
});
