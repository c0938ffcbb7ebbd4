// Fullscreen for the show and for its recording: the browser's own, asked
// for from a key press or a tap (the only moments a browser grants it). A
// refusal leaves the show in the page. Where the browser offers the
// Keyboard Lock API (Chromium's), a page in fullscreen may have Esc for
// itself: one Esc then ends the show as on the desktop, and holding Esc
// leaves fullscreen (the browser says so when it enters); elsewhere the
// browser keeps the first Esc. Where the page has no Fullscreen API at all
// (Safari on the iPhone), fullscreen is the page filled instead: the stage
// over everything else of it ('filled' on the root element). refused(why)
// hears of a refusal.
function PageFullscreen(root, refused) {
  var filled = false;

  function element() { return document.fullscreenElement || document.webkitFullscreenElement || null; }

  function lockEscape() {
    var keyboard = navigator.keyboard;
    if (!keyboard || !keyboard.lock) return;
    try {
      var locked = keyboard.lock(['Escape']);
      if (locked && locked.catch) locked.catch(function () {});
    } catch (error) {}
  }

  function unlockEscape() {
    var keyboard = navigator.keyboard;
    if (keyboard && keyboard.unlock) keyboard.unlock();
  }

  function fill(on) {
    filled = on;
    root.classList.toggle('filled', on);
  }

  function exit() {
    unlockEscape();
    var result = (document.exitFullscreen || document.webkitExitFullscreen).call(document);
    if (result && result.catch) result.catch(function () {});
  }

  return {
    on: function () { return filled || !!element(); },

    toggle: function () {
      try {
        if (element()) {
          exit();
        } else if (root.requestFullscreen || root.webkitRequestFullscreen) {
          var result = (root.requestFullscreen || root.webkitRequestFullscreen).call(root);
          // The lock takes hold only in fullscreen, so it is asked for there.
          if (result && result.then) result.then(lockEscape, function (error) { refused(String(error)); });
        } else {
          fill(!filled);
        }
      } catch (error) {}
    },

    leave: function () {
      try {
        if (element()) exit();
      } catch (error) {}
      fill(false);
    }
  };
}
