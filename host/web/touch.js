// The page by touch: a tap on the picture brings up the phone's keyboard
// (a focused text field over the picture, never seen) and is the key where
// the program waits for any key; what the keyboard types arrives as text
// and becomes the keystrokes the same keys give; the keys a phone keyboard
// lacks are buttons. Runs after page.js.
'use strict';

(function () {
  const quor = Module.quor;
  const root = document.documentElement;
  const stage = document.getElementById('stage');
  const field = document.getElementById('typing');
  const hint = document.getElementById('hint');
  let ready = false;
  let textMode = true;
  let running = true;
  const ran = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = function () {
    ran();
    ready = true;
  };

  // Shown only on a touch screen (or once one is touched).
  let touch = false;
  function touchScreen() {
    if (touch) return;
    touch = true;
    root.classList.add('touch');
    if (!hint.textContent.startsWith('quordemo: ')) {
      hint.textContent = 'Tap the picture for the keyboard and type the answers \u00b7 a tap is ' +
        'the key where it waits for any key \u00b7 Esc ends the stars \u00b7 Ctrl-C stops ' +
        '\u00b7 double tap: full screen';
    }
  }
  if (navigator.maxTouchPoints > 0 || matchMedia('(any-pointer: coarse)').matches) touchScreen();
  document.addEventListener('touchstart', touchScreen, { capture: true, passive: true });

  // ---- The phone keyboard's text. The field always holds a few characters,
  // so that its Backspace has something to delete (on an empty field a
  // phone keyboard sends nothing); what changed against them is what was
  // typed: characters, line breaks, deletions. A word being composed is
  // followed as it changes, and the field set back when it is done.
  const kHeld = '________';
  let last = kHeld;
  function resetField() {
    field.value = kHeld;
    last = kHeld;
    if (document.activeElement === field) field.setSelectionRange(kHeld.length, kHeld.length);
  }
  resetField();
  function type(character) {
    if (!ready) return;
    stringToUTF8(character, Module._web_key_name(), 32);
    quor.given(Module._web_typed());
  }
  field.addEventListener('input', function (e) {
    quor.allowSound();
    const now = field.value;
    let same = 0;
    while (same < last.length && same < now.length && last[same] === now[same]) same++;
    for (let i = same; i < last.length; i++) type('\b');
    for (const c of now.slice(same)) type(c);
    last = now;
    if (!e.isComposing) resetField();
  });
  field.addEventListener('compositionend', resetField);

  // The keyboard is up while the field has the focus; a keyboard put away
  // by the phone's own back key gives the picture its height back.
  function keyboard(up) {
    root.classList.toggle('typing', up);
  }
  field.addEventListener('focus', function () {
    resetField();
    keyboard(true);
  });
  field.addEventListener('blur', function () { keyboard(false); });
  if (window.visualViewport) {
    let shrunk = false;
    visualViewport.addEventListener('resize', function () {
      if (document.activeElement !== field) return;
      if (visualViewport.height < window.innerHeight * 0.8) {
        shrunk = true;
      } else if (shrunk) {
        shrunk = false;
        field.blur();
      }
    });
  }
  // The keyboard is for the text mode's questions: the show and the end
  // screen take taps and the buttons.
  quor.onMode = function (graphics) {
    textMode = !graphics;
    if (graphics) field.blur();
  };
  quor.onFinished = function () {
    running = false;
    field.blur();
  };

  // ---- Taps on the picture. A second tap soon after the first makes a
  // double tap (full screen) and neither is a key: a tap's key waits that
  // long.
  const kDoubleTapMs = 300, kTapMoveLimit = 12, kTapLongMs = 600;
  let down = null, lastTap = null, tapKey = 0;
  stage.addEventListener('touchstart', function (e) {
    const t = e.changedTouches[0];
    down = e.touches.length === 1 ? { x: t.clientX, y: t.clientY, at: e.timeStamp } : null;
  }, { passive: true });
  stage.addEventListener('touchend', function (e) {
    // No mouse events, clicks or zoom of the browser's own after a touch.
    e.preventDefault();
    const t = e.changedTouches[0];
    const from = down;
    down = null;
    if (!from || e.timeStamp - from.at > kTapLongMs ||
        Math.hypot(t.clientX - from.x, t.clientY - from.y) > kTapMoveLimit) return;
    quor.allowSound();
    if (lastTap && e.timeStamp - lastTap.at < kDoubleTapMs &&
        Math.hypot(t.clientX - lastTap.x, t.clientY - lastTap.y) < 4 * kTapMoveLimit) {
      clearTimeout(tapKey);
      lastTap = null;
      quor.toggleFullscreen();
      return;
    }
    lastTap = { x: t.clientX, y: t.clientY, at: e.timeStamp };
    if (textMode && running) field.focus({ preventScroll: true });
    clearTimeout(tapKey);
    tapKey = setTimeout(function () {
      if (ready && running) quor.given(Module._web_tap());
    }, kDoubleTapMs);
  });

  // ---- The buttons: the keys as a keyboard gives them. Pressing one leaves
  // the focus (and so the keyboard) where it was.
  const kButtons = { esc: ['Escape', 'Escape', false], 'ctrl-c': ['KeyC', 'c', true],
                     enter: ['Enter', 'Enter', false] };
  for (const id in kButtons) {
    const button = document.getElementById(id);
    button.addEventListener('mousedown', function (e) { e.preventDefault(); });
    button.addEventListener('click', function () {
      quor.allowSound();
      if (!ready) return;
      const [code, key, ctrl] = kButtons[id];
      stringToUTF8(code, Module._web_key_code(), 32);
      stringToUTF8(key, Module._web_key_name(), 32);
      quor.given(Module._web_key(ctrl, false, false, false));
    });
  }
})();
