// The page's side of the web host: the canvas and its scaling, the keys, the
// card's sound through Web Audio, and the test hook. It runs before the
// program starts; the program calls in through Module.quor.
'use strict';

Module.quor = (function () {
  const quor = {};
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

  // ---- The test hook: the program's options from the address, one per
  // "arg" parameter (?arg=--headless&arg=--seed&arg=1).
  const args = new URLSearchParams(location.search).getAll('arg');
  if (args.length) Module.arguments = args;

  Module.print = function (line) { console.log(line); };
  // The program's own complaints (a bad option in the address, a file it
  // cannot write) are for the person at the page too.
  Module.printErr = function (line) {
    console.warn(line);
    if (line.startsWith('quordemo: ')) hint.textContent = line;
  };
  Module.onRuntimeInitialized = function () { ready = true; };
  Module.onAbort = function (what) { hint.textContent = 'The show stopped: ' + what; };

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
    if (ptr) upload(ptr);
    const now = canvas.clientWidth + 'x' + canvas.clientHeight + '@' + window.devicePixelRatio;
    if (ptr || now !== layout) {
      present(now !== layout);
      layout = now;
      if (ptr && quor.firstPictureAt === undefined) quor.firstPictureAt = performance.now();
    }
  }
  requestAnimationFrame(animationFrame);

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(function () {});
    }
  }
  canvas.addEventListener('dblclick', toggleFullscreen);

  // ---- Keys, all of them while the page has the focus.
  let keyWaiter = null;
  document.addEventListener('keydown', function (e) {
    if (audio && audio.ctx.state === 'suspended') audio.ctx.resume();
    if (!ready) return;
    stringToUTF8(e.code || '', Module._web_key_code(), 32);
    stringToUTF8(e.key || '', Module._web_key_name(), 32);
    const altGraph = e.getModifierState && e.getModifierState('AltGraph');
    const what = Module._web_key(e.ctrlKey, e.shiftKey, e.altKey, altGraph);
    if (what === 0) return;
    e.preventDefault();
    if (what === 3) toggleFullscreen();
    if (keyWaiter) {
      const wake = keyWaiter;
      keyWaiter = null;
      wake();
    }
  });

  // ---- Waits of the program (Asyncify): the browser runs meanwhile.
  // A turn with no delay goes through a message, which no timer clamps.
  const turn = new MessageChannel();
  const turnWaiters = [];
  turn.port1.onmessage = function () { turnWaiters.shift()(); };
  function sleep(ms) {
    return new Promise(function (wake) {
      if (ms <= 0) {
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
  let audio = null;
  const workletSource = `
    class QuordemoCard extends AudioWorkletProcessor {
      constructor() {
        super();
        this.queue = [];
        this.offset = 0;
        this.port.onmessage = (e) => this.queue.push(e.data);
      }
      process(inputs, outputs) {
        const out = outputs[0];
        drain(this, out[0], out[1] || out[0]);
        return true;
      }
    }
    ${drain.toString()}
    registerProcessor('quordemo-card', QuordemoCard);`;

  // Moves queued chunks into the output; silence when the queue runs dry.
  function drain(q, left, right) {
    let i = 0;
    while (i < left.length && q.queue.length) {
      const c = q.queue[0];
      const n = Math.min(left.length - i, c.l.length - q.offset);
      left.set(c.l.subarray(q.offset, q.offset + n), i);
      right.set(c.r.subarray(q.offset, q.offset + n), i);
      i += n;
      q.offset += n;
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
    const a = { ctx: ctx, rate: rate, sent: 0, start: -1, node: null, pending: [] };
    audio = a;
    const scriptProcessor = function () {
      const node = ctx.createScriptProcessor(1024, 0, 2);
      const q = { queue: a.pending, offset: 0 };
      node.onaudioprocess = function (e) {
        drain(q, e.outputBuffer.getChannelData(0), e.outputBuffer.getChannelData(1));
      };
      node.connect(ctx.destination);
      a.node = { port: { postMessage: function (chunk) { q.queue.push(chunk); } } };
    };
    if (ctx.audioWorklet && window.AudioWorkletNode) {
      const url = URL.createObjectURL(new Blob([workletSource], { type: 'text/javascript' }));
      ctx.audioWorklet.addModule(url).then(function () {
        const node = new AudioWorkletNode(ctx, 'quordemo-card',
          { numberOfInputs: 0, outputChannelCount: [2] });
        node.connect(ctx.destination);
        for (const c of a.pending) node.port.postMessage(c, [c.l.buffer, c.r.buffer]);
        a.pending = [];
        a.node = node;
      }).catch(scriptProcessor);
    } else {
      scriptProcessor();
    }
    return true;
  }

  // For the tests: what the speakers have been given so far.
  function audioState() {
    if (!audio) return null;
    return {
      state: audio.ctx.state, rate: audio.ctx.sampleRate, sent: audio.sent,
      worklet: typeof AudioWorkletNode !== 'undefined' && audio.node instanceof AudioWorkletNode,
      // Chunks given but not yet played (kept here only without a worklet).
      waiting: audio.pending.length,
    };
  }

  function closeAudio() {
    if (!audio) return;
    audio.ctx.close();
    audio = null;
  }

  // Frames to mix now: enough to stay kLeadSeconds ahead of the speakers.
  function audioWanted() {
    if (!audio || audio.ctx.state !== 'running') return 0;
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

  function finished(code) {
    window.quordemoExitCode = code;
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

  return Object.assign(quor, {
    picture: source,
    retraces: retraces,
    retraceSeen: retraceSeen,
    sleep: sleep, waitKey: waitKey, openAudio: openAudio, closeAudio: closeAudio,
    audioWanted: audioWanted, pushAudio: pushAudio, audioState: audioState, teletype: teletype,
    finished: finished, readFile: readFile,
  });
})();
