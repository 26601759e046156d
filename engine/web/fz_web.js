// The page's half of the web backend, put before the program's script: the
// save folder on IndexedDB, one tab at a time, the page's address as the
// program's arguments, touches, resizes, visibility, and the sound player.
(function () {
  'use strict';
  var SAVE_FOLDER = '/save';
  var LOCK_NAME = 'fizzlepop-saves';

  Module.preRun = Module.preRun || [];
  if (typeof Module.preRun === 'function') Module.preRun = [Module.preRun];
  Module.arguments = Module.arguments || [];
  Module.fzSaveSyncs = 0;  // finished writes of the save folder to IndexedDB

  // ---- one tab: the saves are not played over by a second page ----
  function holdTheLock() {
    if (!navigator.locks) return;
    addRunDependency('fz-lock');
    navigator.locks.request(LOCK_NAME, { ifAvailable: true }, function (lock) {
      if (!lock) {
        if (Module.fzOpenElsewhere) Module.fzOpenElsewhere();
        console.log('fizzlepop: the game is open in another tab');
        return undefined;
      }
      removeRunDependency('fz-lock');
      return new Promise(function () {});  // held while the page lives
    });
  }

  // ---- the save folder on IndexedDB ----
  function mountSaves() {
    // Asks the browser not to clear the saves when space runs short.
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});
    FS.mkdir(SAVE_FOLDER);
    FS.mount(IDBFS, {}, SAVE_FOLDER);
    addRunDependency('fz-saves');
    FS.syncfs(true, function (error) {
      if (error) console.warn('fizzlepop: saves could not be read from IndexedDB: ' + error);
      removeRunDependency('fz-saves');
    });
    watchSaveWrites();
  }

  var syncing = false, syncAgain = false, syncQueued = false;
  function syncSaves() {
    syncQueued = false;
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    FS.syncfs(false, function (error) {
      syncing = false;
      if (error) console.warn('fizzlepop: saves could not be written to IndexedDB: ' + error);
      else Module.fzSaveSyncs++;
      if (syncAgain) { syncAgain = false; syncSaves(); }
    });
  }
  function queueSync() {
    if (syncQueued) return;
    syncQueued = true;
    setTimeout(syncSaves, 0);
  }
  Module.fzSyncSaves = syncSaves;
  Module.fzSavesPending = function () { return syncing || syncAgain || syncQueued; };

  // Every save file is written whole and renamed into place, so a rename
  // or removal in the folder is when it changed.
  function watchSaveWrites() {
    ['rename', 'unlink'].forEach(function (name) {
      var original = FS[name];
      FS[name] = function () {
        var result = original.apply(FS, arguments);
        for (var i = 0; i < arguments.length; i++)
          if (String(arguments[i]).indexOf(SAVE_FOLDER + '/') === 0) queueSync();
        return result;
      };
    });
  }

  // ---- the address's query as the program's arguments ----
  function readQuery() {
    var query = new URLSearchParams(location.search);
    ['seed', 'level', 'frames', 'steps'].forEach(function (name) {
      var value = query.get(name);
      if (value !== null) Module.arguments.push('--' + name, value);
    });
    var input = query.get('input');
    if (input === null) return;
    addRunDependency('fz-input');
    fetch(input).then(function (response) {
      if (!response.ok) throw new Error('HTTP ' + response.status);
      return response.text();
    }).then(function (text) {
      FS.writeFile('/input.txt', text);
      Module.arguments.push('--input', '/input.txt');
      removeRunDependency('fz-input');
    }).catch(function (error) {
      console.warn('fizzlepop: input script "' + input + '" cannot be fetched: ' + error);
      removeRunDependency('fz-input');
    });
  }

  Module.preRun.push(function () {
    holdTheLock();
    mountSaves();
    readQuery();
  });

  // ---- sound ----
  Module.fzAudio = (function () {
    var context = null;
    var buffers = {};        // path -> promise of an AudioBuffer (or null)
    var looping = {};        // effect id -> source
    var nextEffect = 1;
    var music = null;        // { path, loop, source, startedAt, offset, paused }

    function load(path) {
      if (!context) return null;
      if (buffers[path]) return buffers[path];
      var bytes;
      try { bytes = FS.readFile(path); } catch (error) {
        console.warn('fizzlepop: no sound file "' + path + '"');
        return (buffers[path] = Promise.resolve(null));
      }
      var copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
      return (buffers[path] = new Promise(function (resolve) {
        context.decodeAudioData(copy, resolve, function () {
          console.warn('fizzlepop: cannot decode sound "' + path + '"');
          resolve(null);
        });
      }));
    }

    function startMusic() {
      if (!context || !music || music.paused || music.source) return;
      var wanted = music;
      load(wanted.path).then(function (buffer) {
        if (!buffer || music !== wanted || wanted.paused || wanted.source) return;
        var source = context.createBufferSource();
        source.buffer = buffer;
        source.loop = wanted.loop;
        source.connect(context.destination);
        var offset = wanted.offset % buffer.duration;
        source.start(0, offset);
        wanted.startedAt = context.currentTime - offset;
        wanted.source = source;
      });
    }

    function haltMusic() {
      if (!music || !music.source) return;
      var duration = music.source.buffer.duration;
      music.offset = (context.currentTime - music.startedAt) % duration;
      try { music.source.stop(); } catch (ignored) {}
      music.source.disconnect();
      music.source = null;
    }

    // Browsers start sound only from a touch or a key.
    function unlock() {
      if (!context) {
        var AudioContextKind = window.AudioContext || window.webkitAudioContext;
        if (!AudioContextKind) return;
        context = new AudioContextKind();
        startMusic();
      }
      if (context.state === 'suspended' && !document.hidden) context.resume();
    }

    return {
      unlock: unlock,
      load: load,
      playMusic: function (path, loop) {
        haltMusic();
        music = { path: path, loop: loop, source: null, startedAt: 0, offset: 0, paused: false };
        startMusic();
      },
      stopMusic: function (release) {
        haltMusic();
        if (music && release) delete buffers[music.path];
        music = null;
      },
      pauseMusic: function (paused) {
        if (!music) return;
        if (paused) haltMusic();
        music.paused = paused;
        if (!paused) startMusic();
      },
      playEffect: function (path, loop, pan, gain) {
        var id = nextEffect++;
        var pending = load(path);
        if (!pending) return id;  // not unlocked yet: the sound is dropped
        pending.then(function (buffer) {
          if (!buffer) return;
          var source = context.createBufferSource();
          source.buffer = buffer;
          source.loop = loop;
          var volume = context.createGain();
          volume.gain.value = gain;
          var last = source.connect(volume);
          if (pan && context.createStereoPanner) {
            var panner = context.createStereoPanner();
            panner.pan.value = Math.max(-1, Math.min(1, pan));
            last = last.connect(panner);
          }
          last.connect(context.destination);
          source.start();
          if (loop) looping[id] = source;
          else source.onended = function () { source.disconnect(); };
        });
        return id;
      },
      stopAllEffects: function () {
        Object.keys(looping).forEach(function (id) {
          try { looping[id].stop(); } catch (ignored) {}
          delete looping[id];
        });
      },
      // A hidden page is silent; music goes on where it was.
      setHidden: function (hidden) {
        if (!context) return;
        if (hidden) context.suspend();
        else context.resume();
      },
    };
  })();

  // ---- touches, resizes, visibility ----
  function connectPage() {
    var canvas = Module.canvas || document.getElementById('canvas');
    var active = null;  // the one pointer followed: the game knows single touches

    function send(phase, event) {
      var box = canvas.getBoundingClientRect();
      Module._fz_web_touch(phase, event.clientX - box.left, event.clientY - box.top);
    }
    canvas.addEventListener('pointerdown', function (event) {
      event.preventDefault();
      Module.fzAudio.unlock();
      if (active !== null || (event.pointerType === 'mouse' && event.button !== 0)) return;
      active = event.pointerId;
      try { canvas.setPointerCapture(event.pointerId); } catch (ignored) {}
      send(0, event);
    });
    canvas.addEventListener('pointermove', function (event) {
      if (event.pointerId === active) { event.preventDefault(); send(1, event); }
    });
    function release(phase) {
      return function (event) {
        Module.fzAudio.unlock();  // a finger's lift is what unlocks sound on phones
        if (event.pointerId !== active) return;
        event.preventDefault();
        active = null;
        send(phase, event);
      };
    }
    canvas.addEventListener('pointerup', release(2));
    canvas.addEventListener('pointercancel', release(3));
    // No scrolling, zooming, selecting or long-press menu over the game.
    ['touchstart', 'touchmove', 'touchend', 'gesturestart'].forEach(function (name) {
      canvas.addEventListener(name, function (event) { event.preventDefault(); }, { passive: false });
    });
    canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });
    window.addEventListener('keydown', function (event) {
      Module.fzAudio.unlock();
      if (event.key === 'Escape') { event.preventDefault(); Module._fz_web_back(); }
    });

    var resize = function () { Module._fz_web_resize(); };
    window.addEventListener('resize', resize);
    window.addEventListener('orientationchange', resize);
    if (window.ResizeObserver) new ResizeObserver(resize).observe(canvas);

    function hide(hidden) {
      Module._fz_web_visibility(hidden ? 1 : 0);
      Module.fzAudio.setHidden(hidden);
      if (hidden) syncSaves();
    }
    document.addEventListener('visibilitychange', function () { hide(document.hidden); });
    window.addEventListener('pagehide', function () { hide(true); });
    window.addEventListener('pageshow', function () { if (!document.hidden) hide(false); });
  }

  var previousInitialized = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = function () {
    if (previousInitialized) previousInitialized();
    connectPage();
  };
})();
