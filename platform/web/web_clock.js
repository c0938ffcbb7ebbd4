// The page side of the web backend's clock (an Emscripten JS library): the
// millisecond counter behind timeGetTime (web_clock.cpp). While the music
// plays, the counter follows the audio element's own time, as web players
// keep picture to sound: the element starts playing some time after play()
// (0 to 1.3 s on a busy machine) and its time can fall behind the page's
// clock, which on its own would never learn of either. Without music it is
// performance.now().
//
// The counter never goes back (the scene's frame clock takes differences of
// readings): where the music is behind, it stands still until the music
// has caught up. It waits for the music to start, a while at most; music
// that stops, stalls, ends or fails leaves it running on performance.now(),
// and music that comes back far from the show is moved to the show's moment.
//
// For the page it also tells each frame's moment of show time and the
// music's time then (the first reading after a frame is shown is the one
// the scene takes the frame's moment from): the element's time as last
// reported, moved on by the time since it was, since some engines report
// it only every few tens of milliseconds.

mergeInto(LibraryManager.library, {
  $ShowClock: {
    // How long the show waits for its music to start.
    startWaitMs: 2000,
    // How far the counter runs past the element's last reported time
    // between its updates (some engines update it every few tens of ms).
    leadMs: 250,
    // Music whose time has not moved for this long has stalled.
    stallMs: 1000,
    // Music that comes back more than this far behind the show is moved.
    resyncMs: 200,

    last: null,              // the last reading, ms
    lastAt: 0,               // performance.now() at it
    audio: null,             // the element followed, from play() to stop
    musicOrigin: 0,          // the reading that the music's 0 s stands at
    waitUntil: 0,            // performance.now() until which the start is awaited
    heardMs: -1,             // the element's time when last seen to move (-1: not yet)
    heardAt: 0,              // performance.now() then
    lost: false,             // the music was playing and is no longer heard
    movedAt: -1e9,           // performance.now() of the last time the music was moved
    windowOrigin: 0,         // the first reading after a window was made
    originPending: false,
    frameOpen: false,        // a reading was taken since the last frame was shown
    frameMs: 0,              // that reading
    frameMusicMs: null,      // the music's time then, ms (null: no music playing)

    // The music's time (ms, running on between the element's updates), or
    // null while it is not playing.
    musicMs: function(now) {
      var audio = ShowClock.audio;
      if (!audio || audio.paused || audio.ended || audio.error) {
        ShowClock.waitUntil = 0;
        return null;
      }
      if (audio.seeking) return null;
      var time = audio.currentTime * 1000;
      if (time !== ShowClock.heardMs && !(ShowClock.heardMs < 0 && time === 0)) {
        ShowClock.heardMs = time;
        ShowClock.heardAt = now;
        ShowClock.waitUntil = 0;
      }
      if (ShowClock.heardMs < 0 || now - ShowClock.heardAt > ShowClock.stallMs) return null;
      return ShowClock.heardMs + Math.min(now - ShowClock.heardAt, ShowClock.leadMs);
    },

    read: function() {
      var now = performance.now();
      var last = ShowClock.last;
      var value = last === null ? now : last + (now - ShowClock.lastAt);
      var music = ShowClock.musicMs(now);
      if (music !== null) {
        var target = ShowClock.musicOrigin + music;
        if (ShowClock.lost && target < value - ShowClock.resyncMs && now - ShowClock.movedAt > 2000) {
          // Back after the counter ran on without it, and far behind: the
          // music goes to the show's moment.
          ShowClock.movedAt = now;
          ShowClock.heardMs = -1;
          ShowClock.audio.currentTime = (value - ShowClock.musicOrigin) / 1000;
        } else {
          value = target;
        }
        ShowClock.lost = false;
      } else if (now < ShowClock.waitUntil && last !== null) {
        value = last;
      } else if (ShowClock.audio) {
        ShowClock.lost = true;
      }
      if (last !== null && value < last) value = last;
      ShowClock.last = value;
      ShowClock.lastAt = now;
      if (ShowClock.originPending) {
        ShowClock.originPending = false;
        ShowClock.windowOrigin = value;
      }
      if (!ShowClock.frameOpen) {
        ShowClock.frameOpen = true;
        ShowClock.frameMs = value;
        var audio = ShowClock.audio;
        ShowClock.frameMusicMs = !audio || audio.paused ? null :
            ShowClock.heardMs >= 0 ? ShowClock.heardMs + (now - ShowClock.heardAt) : audio.currentTime * 1000;
      }
      return value;
    },

    // play() is about to be asked of the element: its 0 s is now.
    follow: function(audio) {
      ShowClock.musicOrigin = ShowClock.read();
      ShowClock.audio = audio;
      ShowClock.heardMs = -1;
      ShowClock.lost = false;
      ShowClock.movedAt = -1e9;
      ShowClock.waitUntil = performance.now() + ShowClock.startWaitMs;
    },

    unfollow: function() {
      ShowClock.read();
      ShowClock.audio = null;
      ShowClock.waitUntil = 0;
    },

    // The show's moment: ms since the origin of the current window's show.
    showMs: function() {
      return ShowClock.last === null ? 0 : ShowClock.last - ShowClock.windowOrigin;
    }
  },

  web_now_ms__deps: ['$ShowClock'],
  web_now_ms: function() { return ShowClock.read(); }
});
