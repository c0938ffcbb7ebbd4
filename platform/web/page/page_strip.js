// The strip of two buttons for a viewer without keys: Fullscreen (as F1)
// and End (as Esc). While the show or its recording plays, a tap, a click
// or moving the mouse shows it, over the black beside the picture (below
// it on a portrait screen, right of it on a landscape one) or, where there
// is no black to speak of, over the picture's bottom edge, where the
// show's own black bar is. It fades a few seconds after the last touch and
// covers nothing otherwise. It is part of the page, not of the picture: a
// moment link never starts it.
//
// element: the strip; actions: {fullscreen(), end()}.
function ControlStrip(element, actions) {
  var shownMs = 4000;
  var margin = 8;
  var fullscreenButton = element.querySelector('#strip-fullscreen');
  var active = false;
  var timer = null;
  var mouseAt = null;   // where the mouse was last seen: a move must move

  // The picture is the largest 4:3 box the page holds, in its middle, the
  // show's and the recording's alike; computed here, as the show places its
  // canvas only at its next frame.
  function place() {
    var pageWidth = document.documentElement.clientWidth, pageHeight = document.documentElement.clientHeight;
    var width = Math.min(pageWidth, pageHeight * 4 / 3), height = width * 3 / 4;
    var box = {left: (pageWidth - width) / 2, top: (pageHeight - height) / 2, width: width, height: height};
    element.classList.remove('column');
    var size = element.getBoundingClientRect();
    var below = pageHeight - (box.top + box.height);
    var right = pageWidth - (box.left + box.width);
    var left, top;
    if (below >= size.height + 2 * margin) {
      left = (pageWidth - size.width) / 2;
      top = box.top + box.height + (below - size.height) / 2;
    } else {
      element.classList.add('column');
      var column = element.getBoundingClientRect();
      if (right >= column.width + 2 * margin) {
        left = box.left + box.width + (right - column.width) / 2;
        top = (pageHeight - column.height) / 2;
      } else {
        element.classList.remove('column');
        left = (pageWidth - size.width) / 2;
        top = box.top + box.height - size.height - margin;
      }
    }
    element.style.left = Math.round(left) + 'px';
    element.style.top = Math.round(top) + 'px';
  }

  function fade() {
    clearTimeout(timer);
    element.classList.remove('shown');
  }

  function show() {
    if (!active) return;
    place();
    element.classList.add('shown');
    clearTimeout(timer);
    timer = setTimeout(fade, shownMs);
  }

  document.addEventListener('pointerdown', show, true);
  document.addEventListener('pointermove', function (event) {
    if (event.pointerType !== 'mouse') return;
    var at = event.screenX + ',' + event.screenY;
    // Browsers also report a mouse that stood still while the page moved under it.
    if (mouseAt !== null && at !== mouseAt) show();
    mouseAt = at;
  }, true);
  window.addEventListener('resize', function () {
    if (element.classList.contains('shown')) place();
  });
  fullscreenButton.addEventListener('click', function () {
    actions.fullscreen();
    show();
  });
  element.querySelector('#strip-end').addEventListener('click', function () {
    fade();
    actions.end();
  });

  return {
    // While the show or the recording plays.
    start: function () { active = true; },
    stop: function () {
      active = false;
      fade();
    },
    pressed: function (on) { fullscreenButton.setAttribute('aria-pressed', on ? 'true' : 'false'); },
    shownMs: shownMs
  };
}
