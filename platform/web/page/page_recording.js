// The show's recording, for a page that gets no WebGL (none offered,
// switched off, refused, or lost during the show): a video made by
// ambrelune-capture at 640x480 and 60 frames a second, beside the page in
// two forms, AV1 in WebM and H.264 in MP4; the browser takes the first it
// can play. The element is made only when the page needs it, so nothing
// of it is fetched otherwise. The server must answer byte ranges (WebKit
// plays nothing from one that does not).
//
// stage: the element the video goes into; hooks: ended() at its end,
// failed() when no form plays here.
function Recording(stage, hooks) {
  var forms = [
    ['ambrelune.webm', 'video/webm; codecs="av01.0.04M.08, opus"'],
    ['ambrelune.mp4', 'video/mp4; codecs="avc1.64001F, mp4a.40.2"']
  ];
  var fps = 60;
  var video = null;
  var wanted = false;   // playing is asked for (a later stop ends that)

  function make(preload) {
    if (video) return video;
    video = document.createElement('video');
    video.preload = preload;
    video.playsInline = true;
    video.setAttribute('playsinline', '');
    forms.forEach(function (form, index) {
      var source = document.createElement('source');
      source.src = form[0];
      source.type = form[1];
      // The last form failing (or none playable) leaves nothing to show.
      if (index === forms.length - 1) source.addEventListener('error', hooks.failed);
      video.appendChild(source);
    });
    video.addEventListener('error', hooks.failed);
    video.addEventListener('ended', hooks.ended);
    stage.appendChild(video);
    return video;
  }

  // Where the metadata is known, at once; otherwise as soon as it is.
  function whenReady(then) {
    if (video.readyState >= 1) then();
    else video.addEventListener('loadedmetadata', then, {once: true});
  }

  return {
    prepare: function () { make('metadata'); },

    // From the moment of the show that was fromMs at performance.now()
    // since (and has moved on while the video loads), with its sound
    // where the browser allows it, silent where it does not.
    play: function (fromMs, since) {
      make('auto');
      wanted = true;
      whenReady(function () {
        if (!wanted) return;
        video.currentTime = (fromMs + performance.now() - since) / 1000;
        var playing = video.play();
        if (playing && playing.catch) {
          playing.catch(function (error) {
            // Sound refused (no click on this element yet, as after a lost
            // context): the picture at least. A stop in between is no refusal.
            if (!wanted || error.name !== 'NotAllowedError') return;
            video.muted = true;
            video.play().catch(function () {});
          });
        }
      });
    },

    stop: function () {
      wanted = false;
      if (video) video.pause();
    },

    // The frame on screen at that moment, held; done() once it is shown.
    hold: function (ms, done) {
      make('auto');
      whenReady(function () {
        var frame = Math.floor(ms * fps / 1000);
        video.addEventListener('seeked', function () {
          // Two animation frames: the frame sought has been painted.
          requestAnimationFrame(function () { requestAnimationFrame(done); });
        }, {once: true});
        // The middle of the frame's time: no rounding takes the one before.
        video.currentTime = (frame + 0.5) / fps;
      });
    },

  };
}
