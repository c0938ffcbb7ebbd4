// The page around the show: the start screen (a click, a tap or a key, the
// browser's condition for sound), the music's audio element, the bitmaps
// unpacked from the page, one run of the show's module per viewing (a new
// instance is a fresh process: nothing of the last run carries over), the
// strip of buttons for touch and mouse (page_strip.js), and the end screen
// with a way to watch again. A "#t=MS&fps=N" link instead shows the frame
// of that moment at once, silent, and holds it. Without WebGL the page
// plays the show's recording instead (page_recording.js), with the same
// screens, keys and strip.
//
// window.ambrelune tells how the page stands, for its tests and benchmark:
// state ('loading', 'ready', 'running', 'held', 'ended'), mode ('show',
// or 'recording' without WebGL), runs, the moment of the last start and of
// its first frame, the moments of its frames (performance.now()
// milliseconds), at each phase change of the show the frame's moment of
// show time and the music's own time then (phaseChanges), and the
// browser's reasons for each fullscreen it refused (fullscreenRefusals).
(function () {
  'use strict';

  var stage = document.getElementById('stage');
  var startScreen = document.getElementById('start');
  var startPrompt = document.getElementById('start-prompt');
  var recordingNote = document.getElementById('recording-note');
  var endScreen = document.getElementById('ended');
  var endText = document.getElementById('ended-text');
  var endDetail = document.getElementById('ended-detail');
  var againButton = document.getElementById('again');
  var root = document.documentElement;

  var page = window.ambrelune = {
    state: 'loading', mode: 'show', runs: 0, startMs: null, firstFrameMs: null, frameMs: [], phaseChanges: [],
    fullscreenRefusals: []
  };
  var moment = readMoment(location.hash);
  var audio = null;
  var bitmaps = null;
  var nextRun = null;        // a module instance made ready before it is wanted
  var currentRun = null;     // the instance that plays now
  var startWanted = false;   // asked for while still loading
  var lastShowMs = -1;       // the show's moment at the last frame
  var recording = null;
  var fullscreen = PageFullscreen(root, function (why) { page.fullscreenRefusals.push(why); });
  var strip = ControlStrip(document.getElementById('strip'), {
    fullscreen: function () { pressKey('F1'); },
    end: function () { pressKey('Escape'); }
  });

  // "#t=12000&fps=30": a moment in ms of show time, at a rate (default 60).
  function readMoment(hash) {
    var values = new URLSearchParams(hash.replace(/^#/, ''));
    if (!/^\d+$/.test(values.get('t') || '')) return null;
    var fps = Number(values.get('fps') || 60);
    if (!(fps >= 1 && fps <= 240) || Math.floor(fps) !== fps) fps = 60;
    return {ms: Number(values.get('t')), fps: fps};
  }

  // The wording of the start screen: a tap where touch is the input, the
  // keys where there is a keyboard (a fine pointer beside it says so, and
  // so does the first key pressed).
  var touchFirst = window.matchMedia('(pointer: coarse)').matches;
  root.classList.toggle('touch', touchFirst);
  root.classList.toggle('keys', !touchFirst || window.matchMedia('(any-pointer: fine)').matches);
  var startWord = touchFirst ? 'Tap to start' : 'Click to start';

  function say(element, text) { element.textContent = text; }

  function webglMissing() {
    var canvas = document.createElement('canvas');
    var gl = canvas.getContext('webgl') || canvas.getContext('experimental-webgl');
    if (!gl) return true;
    var loser = gl.getExtension('WEBGL_lose_context');
    if (loser) loser.loseContext();
    return false;
  }

  function cannotRun(text, detail) {
    page.state = 'ended';
    strip.stop();
    fullscreen.leave();
    startScreen.hidden = true;
    say(endText, text);
    say(endDetail, detail || '');
    againButton.hidden = true;
    endScreen.hidden = false;
  }

  // The bitmaps travel gzip-compressed and base64-encoded; the browser
  // unpacks them itself.
  function unpackBitmaps() {
    var packed = JSON.parse(document.getElementById('bitmaps').textContent);
    return Promise.all(Object.keys(packed).map(function (id) {
      return fetch('data:application/octet-stream;base64,' + packed[id]).then(function (response) {
        return new Response(response.body.pipeThrough(new DecompressionStream('gzip'))).arrayBuffer();
      }).then(function (bytes) { return [id, new Uint8Array(bytes)]; });
    })).then(function (entries) {
      var table = {};
      entries.forEach(function (entry) { table[entry[0]] = entry[1]; });
      return table;
    });
  }

  function makeRun() {
    var hooks = {
      stage: stage, audio: audio, bitmaps: bitmaps, moment: moment,
      ended: ended, frameShown: frameShown, momentShown: momentShown,
      toggleFullscreen: function () {
        fullscreen.toggle();
        strip.pressed(fullscreen.on());
      },
      contextLost: contextLost
    };
    return createAmbrelune({page: hooks});
  }

  function ready() {
    if (page.state !== 'loading') return;
    page.state = 'ready';
    say(startPrompt, startWord);
  }

  function prepareRun() {
    againButton.disabled = true;
    return makeRun().then(function (run) {
      nextRun = run;
      againButton.disabled = false;
      ready();
      if (startWanted || moment) start();
    });
  }

  function beginRun() {
    page.state = 'running';
    page.runs += 1;
    page.startMs = performance.now();
    page.firstFrameMs = null;
    page.frameMs = [];
    page.phaseChanges = [];
    lastShowMs = -1;
    startScreen.hidden = true;
    endScreen.hidden = true;
    if (!moment) strip.start();
  }

  function start() {
    if (page.state === 'running' || page.state === 'held') return;
    if (page.mode === 'recording') {
      beginRun();
      document.title = 'ogl';
      recording.play(0, performance.now());
      return;
    }
    if (!nextRun) {
      startWanted = true;
      return;
    }
    startWanted = false;
    var run = currentRun = nextRun;
    nextRun = null;
    beginRun();
    // Within the click or key press: the music may start at once.
    run.ccall('main', 'number', ['number', 'number'], run.showArguments(), {async: true}).then(function (status) {
      run.endShow(status);
    }, function (error) {
      run.endShow(1);
    });
  }

  // The strip's buttons take the keys' road: into the show as key presses,
  // or to the recording's own handling of them.
  function pressKey(code) {
    if (page.state !== 'running') return;
    if (page.mode === 'recording') recordingKey(code);
    else if (currentRun) currentRun.pressKey(code);
  }

  function frameShown(showMs, musicMs) {
    var now = performance.now();
    if (page.firstFrameMs === null) page.firstFrameMs = now;
    page.frameMs.push(now);
    // A new window (F1) starts the show's time again.
    if (showMs < lastShowMs) lastShowMs = -1;
    var phase = Math.floor(showMs / 8000);
    if (phase >= 1 && phase <= 4 && phase > Math.floor(lastShowMs / 8000)) {
      page.phaseChanges.push({phase: phase + 1, showMs: showMs, musicMs: musicMs});
    }
    lastShowMs = showMs;
  }

  function momentShown() { page.state = 'held'; }

  function ended(status, details) {
    currentRun = null;
    if (details.noWebGL) {
      // The show's own context was refused: the recording instead, from the start.
      useRecording();
      if (moment) holdMoment();
      else recording.play(0, performance.now());
      return;
    }
    page.state = 'ended';
    strip.stop();
    fullscreen.leave();
    stage.style.cursor = '';
    document.title = 'Ambrelune';
    if (moment) {
      say(endText, 'That moment is past the end of the show.');
      say(endDetail, 'The show lasts 43 seconds: a link to a moment takes #t=0 to #t=42999.');
    } else if (status !== 0) {
      say(endText, 'The show could not run.');
      say(endDetail, details.messages.join(' '));
    } else {
      say(endText, 'The show has ended.');
      say(endDetail, '');
    }
    againButton.hidden = !!moment;
    endScreen.hidden = false;
    if (!moment && page.mode === 'show') prepareRun();
  }

  // --- the recording -------------------------------------------------------------

  function useRecording() {
    if (recording) return;
    page.mode = 'recording';
    if (audio) audio.remove();
    audio = null;
    recordingNote.hidden = false;
    againButton.disabled = false;
    recording = Recording(stage, {ended: recordingEnded, failed: recordingFailed});
    recording.prepare();
  }

  function recordingKey(code) {
    if (code === 'F1') {
      fullscreen.toggle();
      strip.pressed(fullscreen.on());
      document.title = 'Ambrelune';
      recording.play(0, performance.now());
    } else if (code === 'Escape') {
      recording.stop();
      ended(0, {messages: []});
    }
  }

  function recordingEnded() {
    if (page.state === 'running') ended(0, {messages: []});
  }

  function recordingFailed() {
    if (page.state === 'ended') return;
    recording.stop();
    cannotRun('This browser cannot show Ambrelune: it offers no WebGL, the way web pages draw in 3D, ' +
              'and cannot play the show\'s recording either.',
              'WebGL may be switched off in the browser\'s settings, or not offered for this ' +
              'computer\'s graphics. Another browser, or WebGL switched on, will show it.');
  }

  function holdMoment() {
    if (moment.ms >= 43000) {
      ended(0, {messages: []});
      return;
    }
    recording.hold(moment.ms, momentShown);
  }

  // The show's WebGL context went during the show: its recording goes on
  // from that moment, once the browser has it at hand.
  function contextLost(showMs) {
    currentRun = null;
    useRecording();
    recording.play(showMs, performance.now());
  }

  // A link to another moment (or none) is another page: the address bar
  // changes only the fragment, which would not load it again.
  window.addEventListener('hashchange', function () { location.reload(); });

  startScreen.addEventListener('click', start);
  againButton.addEventListener('click', start);
  window.addEventListener('keydown', function (event) {
    root.classList.add('keys');
    if (page.state === 'running' && page.mode === 'recording') {
      if (event.code === 'F1' || event.code === 'Escape') {
        event.preventDefault();
        if (!event.repeat) recordingKey(event.code);
      }
      return;
    }
    if (page.state !== 'loading' && page.state !== 'ready') return;
    if (event.code === 'Enter' || event.code === 'Space' || event.code === 'NumpadEnter') {
      event.preventDefault();
      start();
    }
  });
  ['fullscreenchange', 'webkitfullscreenchange'].forEach(function (type) {
    document.addEventListener(type, function () { strip.pressed(fullscreen.on()); });
  });

  if (typeof DecompressionStream === 'undefined' || typeof WebAssembly === 'undefined') {
    cannotRun('This browser is too old to show Ambrelune.',
              'It needs a browser from 2023 or later: a current Firefox, Chrome, Edge or Safari.');
    return;
  }
  if (webglMissing()) {
    useRecording();
    if (moment) {
      holdMoment();
    } else {
      startScreen.hidden = false;
      ready();
    }
    return;
  }
  if (!moment) {
    audio = document.createElement('audio');
    audio.preload = 'auto';
    // A missing or unreadable file leaves the show silent; the viewer is
    // told so on the start and end screens, not only in the console.
    audio.addEventListener('error', function () {
      document.querySelectorAll('.music-note').forEach(function (note) { note.hidden = false; });
    });
    audio.src = 'but_tonight.mp3';
    document.body.appendChild(audio);
    startScreen.hidden = false;
  }
  unpackBitmaps().then(function (table) {
    bitmaps = table;
    return prepareRun();
  }).catch(function (error) {
    cannotRun('The show could not be loaded.', String(error));
  });
})();
