// The page around the show: the start screen (a click or a key, the
// browser's condition for sound), the music's audio element, the bitmaps
// unpacked from the page, one run of the show's module per viewing (a new
// instance is a fresh process: nothing of the last run carries over), and
// the end screen with a way to watch again. A "#t=MS&fps=N" link instead
// shows the frame of that moment at once, silent, and holds it.
//
// window.ambrelune tells how the page stands, for its tests and benchmark:
// state ('loading', 'ready', 'running', 'held', 'ended'), runs, the moment
// of the last start and of its first frame, and the moments of its frames
// (performance.now() milliseconds).
(function () {
  'use strict';

  var stage = document.getElementById('stage');
  var startScreen = document.getElementById('start');
  var startPrompt = document.getElementById('start-prompt');
  var endScreen = document.getElementById('ended');
  var endText = document.getElementById('ended-text');
  var endDetail = document.getElementById('ended-detail');
  var againButton = document.getElementById('again');

  var page = window.ambrelune = {
    state: 'loading', runs: 0, startMs: null, firstFrameMs: null, frameMs: []
  };
  var moment = readMoment(location.hash);
  var audio = null;
  var bitmaps = null;
  var nextRun = null;        // a module instance made ready before it is wanted
  var startWanted = false;   // asked for while still loading

  // "#t=12000&fps=30": a moment in ms of show time, at a rate (default 60).
  function readMoment(hash) {
    var values = new URLSearchParams(hash.replace(/^#/, ''));
    if (!/^\d+$/.test(values.get('t') || '')) return null;
    var fps = Number(values.get('fps') || 60);
    if (!(fps >= 1 && fps <= 240) || Math.floor(fps) !== fps) fps = 60;
    return {ms: Number(values.get('t')), fps: fps};
  }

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
    startScreen.hidden = true;
    say(endText, text);
    say(endDetail, detail || '');
    againButton.hidden = true;
    endScreen.hidden = false;
  }

  var noWebGLText = 'This browser cannot show Ambrelune: it offers no WebGL, the way web pages draw in 3D.';
  var noWebGLDetail = 'WebGL may be switched off in the browser\'s settings, or not offered for this ' +
                      'computer\'s graphics. Another browser, or WebGL switched on, will show it.';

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
      ended: ended, frameShown: frameShown, momentShown: momentShown
    };
    return createAmbrelune({page: hooks});
  }

  function prepareRun() {
    againButton.disabled = true;
    return makeRun().then(function (run) {
      nextRun = run;
      againButton.disabled = false;
      if (page.state === 'loading') {
        page.state = 'ready';
        say(startPrompt, 'Click to start');
      }
      if (startWanted || moment) start();
    });
  }

  function start() {
    if (page.state === 'running' || page.state === 'held') return;
    if (!nextRun) {
      startWanted = true;
      return;
    }
    startWanted = false;
    var run = nextRun;
    nextRun = null;
    page.state = 'running';
    page.runs += 1;
    page.startMs = performance.now();
    page.firstFrameMs = null;
    page.frameMs = [];
    startScreen.hidden = true;
    endScreen.hidden = true;
    // Within the click or key press: the music may start at once.
    run.ccall('main', 'number', ['number', 'number'], run.showArguments(), {async: true}).then(function (status) {
      run.endShow(status);
    }, function (error) {
      run.endShow(1);
    });
  }

  function frameShown() {
    var now = performance.now();
    if (page.firstFrameMs === null) page.firstFrameMs = now;
    page.frameMs.push(now);
  }

  function momentShown() { page.state = 'held'; }

  function ended(status, details) {
    page.state = 'ended';
    if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(function () {});
    stage.style.cursor = '';
    document.title = 'Ambrelune';
    if (details.noWebGL) {
      cannotRun(noWebGLText, noWebGLDetail);
      return;
    }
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
    if (!moment) prepareRun();
  }

  // A link to another moment (or none) is another page: the address bar
  // changes only the fragment, which would not load it again.
  window.addEventListener('hashchange', function () { location.reload(); });

  startScreen.addEventListener('click', start);
  againButton.addEventListener('click', start);
  window.addEventListener('keydown', function (event) {
    if (page.state !== 'loading' && page.state !== 'ready') return;
    if (event.code === 'Enter' || event.code === 'Space' || event.code === 'NumpadEnter') {
      event.preventDefault();
      start();
    }
  });

  if (typeof DecompressionStream === 'undefined' || typeof WebAssembly === 'undefined') {
    cannotRun('This browser is too old to show Ambrelune.',
              'It needs a browser from 2023 or later: a current Firefox, Chrome, Edge or Safari.');
    return;
  }
  if (webglMissing()) {
    cannotRun(noWebGLText, noWebGLDetail);
    return;
  }
  if (!moment) {
    audio = document.createElement('audio');
    audio.preload = 'auto';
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
