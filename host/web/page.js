// The page's side of the web host: the canvas and its scaling, the keys, the
// card's sound through Web Audio, the pause of a hidden page, and the test
// hook. It runs before the program starts; the program calls in through
// Module.quor (touch.js adds the phone's ways in).
'use strict';

Module.quor = (function () {
  const quor = {};
  const player = document.getElementById('player');
  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const hint = document.getElementById('hint');
  const screen = canvas.getContext('2d', { alpha: false });
  // The picture as the program made it, and the same scaled up by whole
  // numbers without smoothing: the one linear step to the canvas is then
  // sharp and even (the sharp scaler's rule).
  const source = document.createElement('canvas');
  const sourceCtx = source.getContext('2d');
  const prescaled = document.createElement('canvas');
  const prescaledCtx = prescaled.getContext('2d');
  let image = null;
  let ready = false;
  let layout = '';
  let shownWidth = 0;

  // ---- The test hook: the program's options from the address, one per
  // "arg" parameter (?arg=--headless&arg=--seed&arg=1).
  const args = new URLSearchParams(location.search).getAll('arg');
  if (args.length) Module.arguments = args;

  // The program's standard output is its help or its version (the show
  // writes none): text for the page.
  const text = document.getElementById('text');
  Module.print = function (line) {
    console.log(line);
    text.textContent += line + '\n';
    text.hidden = false;
    stage.hidden = true;
  };
  // The program's own complaints (a bad option in the address, a file it
  // cannot write) are for the person at the page too.
  Module.printErr = function (line) {
    console.warn(line);
    if (line.startsWith('quordemo: ')) tell(line);
  };
  Module.onRuntimeInitialized = function () {
    ready = true;
    if (paused) Module._web_pause(1);
  };
  Module.onAbort = function (what) { tell('The show stopped: ' + what); };
  // Shown however little room the picture leaves.
  function tell(line) {
    hint.textContent = line;
    hint.classList.add('told');
  }

  // ---- Picture.
  function upload(ptr) {
    const w = Module._web_picture_width();
    const h = Module._web_picture_height();
    if (source.width !== w || source.height !== h || !image) {
      source.width = w;
      source.height = h;
      image = sourceCtx.createImageData(w, h);
    }
    image.data.set(HEAPU8.subarray(ptr, ptr + w * h * 4));
    sourceCtx.putImageData(image, 0, 0);
  }

  // The border is painted only when the layout changes: the picture covers
  // the rest every time.
  function present(relayout) {
    const dpr = window.devicePixelRatio || 1;
    const cw = Math.max(1, Math.round(canvas.clientWidth * dpr));
    const ch = Math.max(1, Math.round(canvas.clientHeight * dpr));
    if (canvas.width !== cw || canvas.height !== ch) {
      canvas.width = cw;
      canvas.height = ch;
      relayout = true;
    }
    // The largest 4:3 box, letter-boxed in the middle.
    const bw = Math.min(cw, Math.floor(ch * 4 / 3));
    const bh = Math.min(ch, Math.floor(bw * 3 / 4));
    const bx = Math.floor((cw - bw) / 2);
    const by = Math.floor((ch - bh) / 2);
    if (relayout) {
      screen.fillStyle = '#000';
      screen.fillRect(0, 0, cw, ch);
    }
    if (!source.width) return;
    const kx = Math.max(1, Math.floor(bw / source.width));
    const ky = Math.max(1, Math.floor(bh / source.height));
    if (prescaled.width !== source.width * kx || prescaled.height !== source.height * ky) {
      prescaled.width = source.width * kx;
      prescaled.height = source.height * ky;
    }
    prescaledCtx.imageSmoothingEnabled = false;
    prescaledCtx.drawImage(source, 0, 0, prescaled.width, prescaled.height);
    screen.imageSmoothingEnabled = true;
    screen.imageSmoothingQuality = 'low';
    screen.drawImage(prescaled, bx, by, bw, bh);
  }

  // The newest picture on every animation frame.
  function animationFrame(t) {
    requestAnimationFrame(animationFrame);
    if (!ready) return;
    const ptr = Module._web_picture(t);
    if (ptr) {
      upload(ptr);
      if (quor.onMode && source.width !== shownWidth) quor.onMode(source.width === 320);
      shownWidth = source.width;
    }
    const now = canvas.clientWidth + 'x' + canvas.clientHeight + '@' + window.devicePixelRatio;
    if (ptr || now !== layout) {
      present(now !== layout);
      layout = now;
      if (ptr && quor.firstPictureAt === undefined) quor.firstPictureAt = performance.now();
    }
  }
  requestAnimationFrame(animationFrame);

  // The picture and, on a touch screen, its buttons.
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (player.requestFullscreen) {
      player.requestFullscreen().catch(function () {});
    }
  }
  stage.addEventListener('dblclick', toggleFullscreen);

  // Sound may start with the person's first key or tap (the browsers'
  // autoplay rule), unless the page is hidden.
  function allowSound() {
    if (audio && !paused && audio.ctx.state === 'suspended') audio.ctx.resume();
  }

  // What became of a key given to the machine (web_key's answer): a waiting
  // program wakes for it.
  let keyWaiter = null;
  function given(what) {
    if (what === 3) toggleFullscreen();
    if (what !== 0 && keyWaiter) {
      const wake = keyWaiter;
      keyWaiter = null;
      wake();
    }
    return what;
  }

  // ---- Keys, all of them while the page has the focus. A phone keyboard's
  // keys come as text (touch.js): key code 229 is such a key.
  document.addEventListener('keydown', function (e) {
    allowSound();
    if (!ready || e.isComposing || e.keyCode === 229) return;
    stringToUTF8(e.code || '', Module._web_key_code(), 32);
    stringToUTF8(e.key || '', Module._web_key_name(), 32);
    const altGraph = e.getModifierState && e.getModifierState('AltGraph');
    if (given(Module._web_key(e.ctrlKey, e.shiftKey, e.altKey, altGraph)) !== 0) {
      e.preventDefault();
    }
  });

  // ---- A hidden page pauses the machine: its clock stops (web_pause), its
  // waits are held, and the sound fades out and stops; all goes on where it
  // was when the page shows again.
  let paused = document.hidden;
  const resumeWaiters = [];
  function setPaused(hidden) {
    if (hidden === paused) return;
    paused = hidden;
    if (ready) Module._web_pause(hidden ? 1 : 0);
    if (audio) pauseAudio(hidden);
    if (!hidden) {
      for (const wake of resumeWaiters.splice(0)) wake();
    }
  }
  document.addEventListener('visibilitychange', function () { setPaused(document.hidden); });

  // ---- Waits of the program (Asyncify): the browser runs meanwhile.
  // A turn with no delay goes through a message, which no timer clamps.
  const turn = new MessageChannel();
  const turnWaiters = [];
  turn.port1.onmessage = function () { turnWaiters.shift()(); };
  function sleep(ms) {
    return new Promise(function (wake) {
      if (paused) {
        resumeWaiters.push(wake);
      } else if (ms <= 0) {
        turnWaiters.push(wake);
        turn.port2.postMessage(0);
      } else {
        setTimeout(wake, Math.ceil(ms));
      }
    });
  }
  // Until a key arrives, at most `ms`.
  function waitKey(ms) {
    return new Promise(function (wake) {
      if (paused) {
        resumeWaiters.push(wake);
        return;
      }
      const timer = setTimeout(function () {
        keyWaiter = null;
        wake();
      }, Math.ceil(ms));
      keyWaiter = function () {
        clearTimeout(timer);
        wake();
      };
    });
  }

  // ---- Sound: the card's PCM, mixed by the program when it asks how much
  // the speakers want, queued in an audio worklet (or a script processor).
  const kLeadSeconds = 0.12;
  // A pause fades the sound out and a resume in again over this long, so
  // that the speakers never jump (a click).
  const kFadeSeconds = 0.02;
  let audio = null;
  const workletSource = `
    class QuordemoCard extends AudioWorkletProcessor {
      constructor() {
        super();
        this.q = { queue: [], offset: 0, level: 1, target: 1,
                   step: 1 / (${kFadeSeconds} * sampleRate) };
        this.port.onmessage = (e) => {
          if (e.data.fade !== undefined) this.q.target = e.data.fade;
          else this.q.queue.push(e.data);
        };
      }
      process(inputs, outputs) {
        const out = outputs[0];
        drain(this.q, out[0], out[1] || out[0]);
        return true;
      }
    }
    ${drain.toString()}
    registerProcessor('quordemo-card', QuordemoCard);`;

  // Moves queued chunks into the output at the queue's level, which moves
  // by q.step a sample towards q.target; silence when the queue runs dry.
  // Faded out, it keeps the queue for the resume.
  function drain(q, left, right) {
    let i = 0;
    while (i < left.length && q.queue.length && (q.level > 0 || q.target > 0)) {
      const c = q.queue[0];
      let n = Math.min(left.length - i, c.l.length - q.offset);
      if (q.level === 1 && q.target === 1) {
        left.set(c.l.subarray(q.offset, q.offset + n), i);
        right.set(c.r.subarray(q.offset, q.offset + n), i);
        i += n;
        q.offset += n;
      } else {
        for (; n > 0 && (q.level > 0 || q.target > 0); n--, i++, q.offset++) {
          q.level = q.target > q.level ? Math.min(q.target, q.level + q.step)
                                       : Math.max(q.target, q.level - q.step);
          left[i] = c.l[q.offset] * q.level;
          right[i] = c.r[q.offset] * q.level;
        }
      }
      if (q.offset >= c.l.length) {
        q.queue.shift();
        q.offset = 0;
      }
    }
    left.fill(0, i);
    right.fill(0, i);
  }

  function openAudio(rate, channels) {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return false;
    let ctx;
    try {
      ctx = new Context({ sampleRate: rate, latencyHint: 'interactive' });
    } catch (e) {
      return false;
    }
    const a = { ctx: ctx, rate: rate, sent: 0, start: -1, node: null, pending: [],
                paused: false, pausedAt: 0, suspended: false };
    audio = a;
    const scriptProcessor = function () {
      const node = ctx.createScriptProcessor(1024, 0, 2);
      const q = { queue: a.pending, offset: 0, level: 1, target: a.paused ? 0 : 1,
                  step: 1 / (kFadeSeconds * rate) };
      node.onaudioprocess = function (e) {
        drain(q, e.outputBuffer.getChannelData(0), e.outputBuffer.getChannelData(1));
      };
      node.connect(ctx.destination);
      a.node = { port: { postMessage: function (m) {
        if (m.fade !== undefined) q.target = m.fade;
        else q.queue.push(m);
      } } };
    };
    if (ctx.audioWorklet && window.AudioWorkletNode) {
      const url = URL.createObjectURL(new Blob([workletSource], { type: 'text/javascript' }));
      ctx.audioWorklet.addModule(url).then(function () {
        const node = new AudioWorkletNode(ctx, 'quordemo-card',
          { numberOfInputs: 0, outputChannelCount: [2] });
        node.connect(ctx.destination);
        if (a.paused) node.port.postMessage({ fade: 0 });
        for (const c of a.pending) node.port.postMessage(c, [c.l.buffer, c.r.buffer]);
        a.pending = [];
        a.node = node;
      }).catch(scriptProcessor);
    } else {
      scriptProcessor();
    }
    if (paused) pauseAudio(true);
    return true;
  }

  // Hidden: the queue fades out and stays queued, the context is suspended
  // once the fade is over. Shown: the speakers' clock goes on from where the
  // sound stopped, so the program is asked for no more than before.
  function pauseAudio(hidden) {
    const a = audio;
    if (hidden === a.paused) return;
    a.paused = hidden;
    if (a.node) a.node.port.postMessage({ fade: hidden ? 0 : 1 });
    if (hidden) {
      // What plays during the fade-out counts as played.
      a.pausedAt = a.ctx.currentTime + kFadeSeconds;
      setTimeout(function () {
        if (a.paused && a.ctx.state === 'running') {
          a.suspended = true;
          a.ctx.suspend();
        }
      }, 1000 * kFadeSeconds + 50);
    } else {
      if (a.start >= 0) a.start += Math.max(0, a.ctx.currentTime - a.pausedAt);
      if (a.suspended) {
        a.suspended = false;
        a.ctx.resume();
      }
    }
  }

  // For the tests: what the speakers have been given so far.
  function audioState() {
    if (!audio) return null;
    return {
      state: audio.ctx.state, rate: audio.ctx.sampleRate, sent: audio.sent,
      worklet: typeof AudioWorkletNode !== 'undefined' && audio.node instanceof AudioWorkletNode,
      // Chunks given but not yet played (kept here only without a worklet).
      waiting: audio.pending.length,
      // Frames played by the speakers' clock.
      played: audio.start < 0 ? 0 : Math.floor((audio.ctx.currentTime - audio.start) * audio.rate),
    };
  }

  function closeAudio() {
    if (!audio) return;
    audio.ctx.close();
    audio = null;
  }

  // Frames to mix now: enough to stay kLeadSeconds ahead of the speakers.
  function audioWanted() {
    if (!audio || audio.paused || audio.ctx.state !== 'running') return 0;
    if (audio.start < 0) audio.start = audio.ctx.currentTime;
    const played = (audio.ctx.currentTime - audio.start) * audio.rate;
    return Math.max(0, Math.floor(played + kLeadSeconds * audio.rate - audio.sent));
  }

  function pushAudio(ptr, bytes, bits, channels) {
    if (!audio) return;
    const frames = bytes / (bits / 8) / channels;
    const l = new Float32Array(frames);
    const r = new Float32Array(frames);
    for (let i = 0; i < frames; i++) {
      for (let c = 0; c < 2; c++) {
        const s = i * channels + (channels === 2 ? c : 0);
        const v = bits === 8 ? (HEAPU8[ptr + s] - 128) / 128 : HEAP16[(ptr >> 1) + s] / 32768;
        (c === 0 ? l : r)[i] = v;
      }
    }
    audio.sent += frames;
    const chunk = { l: l, r: r };
    if (audio.node) {
      audio.node.port.postMessage(chunk, [l.buffer, r.buffer]);
    } else {
      audio.pending.push(chunk);
    }
  }

  // ---- Text the text page has no place for (the run-time error line, "^C"
  // in mode 13h).
  function teletype(text) {
    console.log(text);
  }

  // For the benchmarks: the retraces the program saw on the page's clock,
  // [number, microseconds since the start] (the newest 20000), and when the
  // first picture reached the canvas (ms since the page's navigation).
  const retraces = [];
  function retraceSeen(n, us) {
    if (retraces.length >= 20000) retraces.shift();
    retraces.push([n, us]);
  }

  // For the tests: the keys the person gave, [retrace, ascii, scan, break]
  // with the retrace at which the program first looked at each (the newest
  // 1000).
  const keysTaken = [];
  function keyTaken(n, ascii, scan, isBreak) {
    if (keysTaken.length >= 1000) keysTaken.shift();
    keysTaken.push([n, ascii, scan, isBreak]);
  }

  function finished(code) {
    window.quordemoExitCode = code;
    if (quor.onFinished) quor.onFinished();
    hint.textContent = code === 0 ? 'The end. Reload the page to watch it again.'
                                  : 'The show ended (code ' + code + '). Reload to start again.';
  }

  // For the tests: a file of the program's file system, base64, or null.
  function readFile(path) {
    try {
      const bytes = FS.readFile(path);
      let s = '';
      for (let i = 0; i < bytes.length; i += 0x8000) {
        s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      }
      return btoa(s);
    } catch (e) {
      return null;
    }
  }

  // Kept for offline: a service worker keeps the page's files (where the
  // browser has them: over https, or from this machine).
  if ('serviceWorker' in navigator) {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('service_worker.js').catch(function (e) {
        console.log('quordemo: no offline copy: ' + e);
      });
    });
  }

  return Object.assign(quor, {
    picture: source,
    retraces: retraces,
    retraceSeen: retraceSeen,
    keysTaken: keysTaken, keyTaken: keyTaken, drain: drain,
    isPaused: function () { return paused; },
    // For touch.js.
    given: given, allowSound: allowSound, toggleFullscreen: toggleFullscreen,
    sleep: sleep, waitKey: waitKey, openAudio: openAudio, closeAudio: closeAudio,
    audioWanted: audioWanted, pushAudio: pushAudio, audioState: audioState, teletype: teletype,
    finished: finished, readFile: readFile,
  });
})();
