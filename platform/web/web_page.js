// The page side of the web backend (an Emscripten JS library): the canvas
// of each window placed on the page, the page's keys, visibility and focus
// as window messages, the pauses that give control back to the browser,
// and the page's audio element, bitmaps and moment. See web_page.h for the
// calls.
//
// The page that runs the show (page.js) creates each run with
//   createAmbrelune({page: hooks})
// where hooks holds: stage (the element the canvas goes into), audio (the
// audio element, or null for no music), bitmaps ({resource id: bytes}),
// moment ({ms, fps} of a "#t=" link, or null), and the callbacks
// ended(status, details), frameShown(showMs, musicMs), momentShown(),
// toggleFullscreen() and contextLost(showMs). The page reaches a run
// through run.endShow(status) and run.pressKey(code), the latter a key
// press as the keyboard gives it (the page's own buttons for F1 and Esc).

mergeInto(LibraryManager.library, {
  $WebShow: {
    queue: [],            // [type, code, repeat, altKey, hidden] of each event, oldest first
    canvas: null,
    wake: null,           // ends a web_idle pause early
    listeners: [],
    messages: [],         // what message boxes said, for the page
    noWebGL: false,
    contextError: '',     // the browser's own reason for refusing a WebGL context
    failure: null,        // the failed call and its reason, for the next message box
    ended: false,
    lost: false,          // the WebGL context went: the run stays paused for good

    post: function(entry) {
      WebShow.queue.push(entry);
      if (WebShow.wake) WebShow.wake();
    },

    // Keys, the page's visibility, its focus and its size changes go to the
    // show as the browser gave them; web_page_events.cpp makes window
    // messages of them, and places the picture again on a resize.
    onEvent: function(event) {
      // F1 is the show's, not the browser's help.
      if (event.code === 'F1') event.preventDefault();
      WebShow.post([event.type, event.code || '', event.repeat ? 1 : 0, event.altKey ? 1 : 0,
                    document.visibilityState === 'hidden' ? 1 : 0]);
    },

    // A window's WebGL context goes with it at once: the browser would keep
    // it (and its textures) until collected, and allows a page only so
    // many, which a run of F1 presses would reach.
    removeCanvas: function() {
      var canvas = WebShow.canvas;
      WebShow.canvas = null;
      if (!canvas) return;
      var gl = canvas.getContext('webgl');
      var loser = gl && gl.getExtension('WEBGL_lose_context');
      if (loser) loser.loseContext();
      canvas.remove();
    },

    // A key pressed and released, as the page hands its keys over.
    pressKey: function(code) {
      var hidden = document.visibilityState === 'hidden' ? 1 : 0;
      WebShow.post(['keydown', code, 0, 0, hidden]);
      WebShow.post(['keyup', code, 0, 0, hidden]);
    },

    // A lost context is not waited for: the page plays the show's
    // recording from this moment on, and this run is never resumed (every
    // pause below stays asleep), so nothing more reaches the lost context.
    onContextLost: function() {
      if (WebShow.ended || WebShow.lost) return;
      WebShow.lost = true;
      WebShow.stopListening();
      var audio = Module['page'].audio;
      if (audio) audio.pause();
      var canvas = WebShow.canvas;
      WebShow.canvas = null;
      if (canvas) canvas.remove();
      Module['page'].contextLost(ShowClock.showMs());
    },

    stopListening: function() {
      WebShow.listeners.forEach(function(entry) { entry[0].removeEventListener(entry[1], entry[2]); });
      WebShow.listeners = [];
    },

    end: function(status) {
      if (WebShow.ended || WebShow.lost) return;
      WebShow.ended = true;
      WebShow.stopListening();
      var audio = Module['page'].audio;
      if (audio) audio.pause();
      WebShow.removeCanvas();
      Module['page'].ended(status, {messages: WebShow.messages, noWebGL: WebShow.noWebGL});
    }
  },

  web_listen_to_page__deps: ['$WebShow'],
  web_listen_to_page: function() {
    if (WebShow.listeners.length) return;
    var listen = function(target, type, handler) {
      target.addEventListener(type, handler);
      WebShow.listeners.push([target, type, handler]);
    };
    listen(window, 'resize', WebShow.onEvent);
    // A held moment takes no keys and runs the same hidden or shown.
    if (Module['page'].moment) return;
    listen(window, 'keydown', WebShow.onEvent);
    listen(window, 'keyup', WebShow.onEvent);
    listen(window, 'focus', WebShow.onEvent);
    listen(window, 'blur', WebShow.onEvent);
    listen(document, 'visibilitychange', WebShow.onEvent);
  },

  web_create_window__deps: ['$WebShow', '$ShowClock'],
  web_create_window: function(title, width, height, selector, selectorLength) {
    if (WebShow.canvas) return 0;
    var canvas = document.createElement('canvas');
    canvas.id = 'ambrelune-canvas-' + Math.random().toString(36).slice(2);
    canvas.style.position = 'absolute';
    canvas.width = width;
    canvas.height = height;
    canvas.addEventListener('webglcontextcreationerror', function(event) {
      WebShow.contextError = event.statusMessage || '';
    });
    canvas.addEventListener('webglcontextlost', function() {
      if (WebShow.canvas === canvas) WebShow.onContextLost();
    });
    // The show's clock takes this window's origin from its next reading.
    ShowClock.originPending = true;
    WebShow.canvas = canvas;
    Module['page'].stage.appendChild(canvas);
    document.title = UTF8ToString(title);
    stringToUTF8('#' + canvas.id, selector, selectorLength);
    return 1;
  },

  web_page_size: function(width, height) {
    HEAP32[width >> 2] = window.innerWidth;
    HEAP32[height >> 2] = window.innerHeight;
  },

  web_place_canvas__deps: ['$WebShow'],
  web_place_canvas: function(left, top, width, height) {
    var canvas = WebShow.canvas;
    if (!canvas) return;
    canvas.style.left = left + 'px';
    canvas.style.top = top + 'px';
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
  },

  web_destroy_window__deps: ['$WebShow'],
  web_destroy_window: function() { WebShow.removeCanvas(); },

  // The page's own (page_fullscreen.js), as its recording uses it too.
  web_toggle_fullscreen: function() { Module['page'].toggleFullscreen(); },

  web_show_cursor__deps: ['$WebShow'],
  web_show_cursor: function(visible) {
    Module['page'].stage.style.cursor = visible ? '' : 'none';
  },

  web_take_event__deps: ['$WebShow'],
  web_take_event: function(type, typeLength, code, codeLength, repeat, altHeld, hidden) {
    var next = WebShow.queue.shift();
    if (!next) return 0;
    stringToUTF8(next[0], type, typeLength);
    stringToUTF8(next[1], code, codeLength);
    HEAP32[repeat >> 2] = next[2];
    HEAP32[altHeld >> 2] = next[3];
    HEAP32[hidden >> 2] = next[4];
    return 1;
  },

  web_ask: function(text, caption) {
    return window.confirm(UTF8ToString(caption) + '\n\n' + UTF8ToString(text)) ? 1 : 0;
  },

  web_tell__deps: ['$WebShow'],
  web_tell: function(text, caption) {
    WebShow.messages.push(UTF8ToString(caption) + ': ' + UTF8ToString(text));
    // After the message, why: the browser's console is the page's standard error.
    if (WebShow.failure) console.error('ambrelune: ' + WebShow.failure);
    WebShow.failure = null;
  },

  web_note_no_webgl__deps: ['$WebShow'],
  web_note_no_webgl: function() {
    WebShow.noWebGL = true;
    WebShow.failure = 'emscripten_webgl_create_context: ' +
                      (WebShow.contextError || 'the browser gave no reason');
  },

  web_wait_frame__deps: ['$WebShow'],
  web_wait_frame: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      var done = false, timer;
      var resume = function() {
        if (done || WebShow.lost) return;
        done = true;
        clearTimeout(timer);
        wakeUp();
      };
      requestAnimationFrame(resume);
      // A hidden page has no animation frames.
      timer = setTimeout(resume, 250);
    });
  },

  web_idle__deps: ['$WebShow'],
  web_idle: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      var done = false, timer;
      var resume = function() {
        if (done || WebShow.lost) return;
        done = true;
        WebShow.wake = null;
        clearTimeout(timer);
        wakeUp();
      };
      // An event wakes the show at once, but from a task of its own.
      WebShow.wake = function() { setTimeout(resume, 0); };
      timer = setTimeout(resume, 100);
    });
  },

  web_halt: function() {
    return Asyncify.handleSleep(function() {});
  },

  web_moment: function(ms, fps) {
    var moment = Module['page'].moment;
    if (!moment) return 0;
    HEAPU32[ms >> 2] = moment.ms;
    HEAP32[fps >> 2] = moment.fps;
    return 1;
  },

  web_moment_shown: function() {
    // Two animation frames: the frame drawn before them has been painted.
    requestAnimationFrame(function() {
      requestAnimationFrame(function() {
        if (Module['page'].momentShown) Module['page'].momentShown();
      });
    });
  },

  web_frame_shown__deps: ['$ShowClock'],
  web_frame_shown: function() {
    ShowClock.frameOpen = false;
    Module['page'].frameShown(ShowClock.frameMs - ShowClock.windowOrigin, ShowClock.frameMusicMs);
  },

  web_end__deps: ['$WebShow', 'malloc'],
  // For the page: the end of the show, and main's argc and argv, the
  // program's name alone (the show takes no options on the web).
  web_end__postset: "Module['endShow'] = function(status) { WebShow.end(status); };\n" +
    "Module['pressKey'] = function(code) { WebShow.pressKey(code); };\n" +
    "Module['showArguments'] = function() {\n" +
    "  var argv = _malloc(8);\n" +
    "  HEAP32[argv >> 2] = allocateUTF8('ambrelune');\n" +
    "  HEAP32[(argv >> 2) + 1] = 0;\n" +
    "  return [1, argv];\n" +
    "};",
  web_end: function(status) { WebShow.end(status); },

  web_bitmap_length: function(id) {
    var bytes = Module['page'].bitmaps[id];
    return bytes ? bytes.length : -1;
  },

  web_copy_bitmap: function(id, to) {
    HEAPU8.set(Module['page'].bitmaps[id], to);
  },

  web_music_open: function(fileName) {
    var audio = Module['page'].audio;
    // A file that failed to load or decode is no stream: the show runs silent.
    if (!audio || audio.error) return 0;
    var name = UTF8ToString(fileName);
    if (audio.getAttribute('src') !== name) audio.src = name;
    return 1;
  },

  web_music_play__deps: ['$ShowClock'],
  web_music_play: function() {
    var audio = Module['page'].audio;
    if (!audio) return;
    // The music's 0 s is the show's moment now, before play() takes its time.
    ShowClock.follow(audio);
    audio.currentTime = 0;
    var playing = audio.play();
    // Refused or undecodable: silent, and nothing else fails.
    if (playing && playing.catch) playing.catch(function() {});
  },

  web_music_stop__deps: ['$ShowClock'],
  web_music_stop: function() {
    var audio = Module['page'].audio;
    if (!audio) return;
    ShowClock.unfollow();
    audio.pause();
    audio.currentTime = 0;
  }
});
