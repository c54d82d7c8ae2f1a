// SPDX-License-Identifier: GPL-3.0-or-later
// The page's side of the browser backend (src/platform/host/web/web_backend.cpp): the canvas, the
// keyboard, sleeping, Web Audio and the player's files. Put before the program's own code.
'use strict';

Module.kret = (() => {
  // Fidelity: in the browser the shipped data files are fresh copies at every start.
  // The player's files, kept in the browser's storage. Every other file in the program's folder
  // is a copy of the shipped data, made afresh at every start and never stored (the programs
  // open their files for reading and writing, as the PC allows, so the copies are writable).
  const playerFile = /^(krettot\.fld|hisc2?\.dat|player\.0[01][0-9])$/i;
  const folder = '/kret', store = '/save', shipped = '/data';
  const keys = [];
  let wake = null;  // ends the current sleep early
  let canvas = null, screen = null, screenContext = null;
  let audio = null, processor = null, silentSamples = 0;
  let storedState = '', syncing = false, syncAgain = false, ended = false;
  const status = {
    frames: 0, firstFrameAt: -1, width: 0, height: 0, stores: 0, audioRan: false, soundBlocks: 0,
    lastKeyAt: -1, frameAfterKeyAt: -1,
  };

  // The screen at its own size, shown in the canvas blown up by whole factors without
  // smoothing; the canvas is then fitted to the largest 4:3 box of the page, so every pixel row
  // and column is equally high and wide and only the edges between them soften.
  function fit() {
    if (!canvas || !screen) return;
    const box = canvas.parentElement;
    const width = box.clientWidth, height = box.clientHeight;
    let w = width, h = height;
    if (w * 3 > h * 4) w = Math.floor(h * 4 / 3); else h = Math.floor(w * 3 / 4);
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
    const ratio = window.devicePixelRatio || 1;
    const fx = Math.max(1, Math.ceil(w * ratio / screen.width));
    const fy = Math.max(1, Math.ceil(h * ratio / screen.height));
    if (canvas.width !== screen.width * fx || canvas.height !== screen.height * fy) {
      canvas.width = screen.width * fx;
      canvas.height = screen.height * fy;
    }
    draw();
  }

  // Rows `first` to `end` - 1 of the screen into the canvas (all of them without a band).
  function draw(first = 0, end = screen.height) {
    const context = canvas.getContext('2d');
    context.imageSmoothingEnabled = false;
    const fy = canvas.height / screen.height;
    context.drawImage(screen, 0, first, screen.width, end - first, 0, first * fy, canvas.width,
                      (end - first) * fy);
  }

  function toggleFullScreen() {
    const page = document.getElementById('kret-page');
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (page.requestFullscreen) {
      page.requestFullscreen().catch(() => {});
    }
  }

  // Fidelity: in the browser F11 and Alt+Enter switch full screen (as in the window), and the
  // browser keeps its own keys: reload, tabs, windows, zoom, developer tools.
  function browserKey(e) {
    if (e.metaKey || e.key === 'F12') return true;
    return e.ctrlKey && !e.altKey && /^[rtwnlq0+=-]$/i.test(e.key) ||
        e.ctrlKey && e.shiftKey && /^[ij]$/i.test(e.key);
  }

  function startAudio() {
    if (audio || typeof AudioContext === 'undefined') return;
    try {
      audio = new AudioContext({sampleRate: 44100, latencyHint: 'interactive'});
    } catch (e) {
      console.warn('no audio:', e);
      return;
    }
    processor = audio.createScriptProcessor(1024, 0, 1);
    processor.onaudioprocess = (event) => {
      const out = event.outputBuffer.getChannelData(0);
      const at = ended ? 0 : Module['_kretRenderAudio'](out.length);
      if (!at) {
        out.fill(0);
        return;
      }
      const samples = HEAP16.subarray(at >> 1, (at >> 1) + out.length);
      let heard = false;
      for (let i = 0; i < out.length; ++i) {
        const s = samples[i];
        if (s > 2 || s < -2) heard = true;
        out[i] = s / 32768;
      }
      if (heard) status.soundBlocks += 1;
      // Fidelity: in the browser sound starts with the first key or click on the page; after a
      // second of silence the context sleeps until sound comes again.
      silentSamples = heard ? 0 : silentSamples + out.length;
      if (silentSamples > audio.sampleRate) {
        silentSamples = 0;
        audio.suspend();
      }
    };
    processor.connect(audio.destination);
    const ran = () => {
      if (audio.state === 'running') status.audioRan = true;
    };
    audio.addEventListener('statechange', ran);
    ran();
  }

  function onKey(e) {
    if (e.key === 'F11' || (e.altKey && e.key === 'Enter')) {
      e.preventDefault();
      if (!e.repeat) toggleFullScreen();
      return;
    }
    startAudio();
    if (!browserKey(e)) e.preventDefault();
    keys.push(e);
    status.lastKeyAt = performance.now();
    status.frameAfterKeyAt = -1;
    if (wake) wake(1);
  }

  function syncStore() {
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, (error) => {
      syncing = false;
      if (error) console.error('saving the player\'s files failed:', error);
      if (syncAgain) {
        syncAgain = false;
        syncStore();
      } else {
        status.stores += 1;
      }
    });
  }

  function playerFilesState() {
    const state = [];
    for (const name of FS.readdir(folder)) {
      if (!playerFile.test(name)) continue;
      const stat = FS.stat(folder + '/' + name);
      state.push(name + ':' + stat.size + ':' + stat.mtime.getTime());
    }
    return state.sort().join('|');
  }

  return {
    status,
    activate(title) {
      document.title = title;
      canvas = document.getElementById('kret-screen');
      screen = document.createElement('canvas');
      screenContext = screen.getContext('2d');
      document.body.classList.add('kret-running');
      window.addEventListener('resize', fit);
      document.addEventListener('fullscreenchange', fit);
    },
    show(pixels, width, height, first, end) {
      const data = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
      const image = new ImageData(data, width, height);
      if (screen.width !== width || screen.height !== height) {
        screen.width = status.width = width;
        screen.height = status.height = height;
        screenContext.putImageData(image, 0, 0);
        fit();
      } else {
        screenContext.putImageData(image, 0, 0, 0, first, width, end - first);
        draw(first, end);
      }
      status.frames += 1;
      if (status.firstFrameAt < 0) status.firstFrameAt = performance.now();
      if (status.lastKeyAt >= 0 && status.frameAfterKeyAt < 0) {
        status.frameAfterKeyAt = performance.now();
      }
    },
    // Row `row` (from 1) of the screen's text grid (for tests).
    textRow(row) {
      return ended ? '' : UTF8ToString(Module['_kretTextRow'](row));
    },
    // The screen at its own size, as a data URL (for tests).
    screenPicture() {
      return screen ? screen.toDataURL('image/png') : '';
    },
    nextKey(code, key, size) {
      const e = keys.shift();
      if (!e) return -1;
      stringToUTF8(e.code || '', code, size);
      stringToUTF8(e.key || '', key, size);
      return (e.altKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.shiftKey ? 4 : 0);
    },
    sleep(ms) {
      if (keys.length) return Promise.resolve(1);
      return new Promise((resolve) => {
        const timer = setTimeout(() => {
          wake = null;
          resolve(0);
        }, ms);
        wake = (result) => {
          clearTimeout(timer);
          wake = null;
          resolve(result);
        };
      });
    },
    async loadFiles() {
      FS.mkdirTree(folder);
      FS.mkdirTree(store);
      FS.mount(IDBFS, {}, store);
      await new Promise((resolve) => FS.syncfs(true, (error) => {
        if (error) console.error('reading the player\'s files failed:', error);
        resolve();
      }));
      for (const name of FS.readdir(shipped)) {
        const path = shipped + '/' + name;
        if (!FS.isFile(FS.stat(path).mode)) continue;
        FS.writeFile(folder + '/' + name, FS.readFile(path));
      }
      for (const name of FS.readdir(store)) {
        if (!playerFile.test(name)) continue;
        for (const other of FS.readdir(folder)) {
          if (other.toLowerCase() === name.toLowerCase()) FS.unlink(folder + '/' + other);
        }
        FS.writeFile(folder + '/' + name, FS.readFile(store + '/' + name));
      }
      FS.chdir(folder);
      storedState = playerFilesState();
    },
    // Copies the player's files that changed into the storage folder and stores it.
    // A file that cannot be copied is left as it was stored and named on the console; the
    // program goes on.
    storeFiles() {
      const state = playerFilesState();
      if (state === storedState) return;
      storedState = state;
      const here = FS.readdir(folder).filter((n) => playerFile.test(n));
      for (const name of FS.readdir(store)) {
        if (playerFile.test(name) && !here.includes(name)) FS.unlink(store + '/' + name);
      }
      for (const name of here) {
        try {
          FS.writeFile(store + '/' + name, FS.readFile(folder + '/' + name));
        } catch (error) {
          console.error('cannot store ' + name + ':', error);
        }
      }
      syncStore();
    },
    audioAvailable() {
      return typeof AudioContext !== 'undefined' ? 1 : 0;
    },
    // 0: no context yet, 1: running, 2: made but not running.
    audioState() {
      if (!audio) return 0;
      return audio.state === 'running' ? 1 : 2;
    },
    audioResume() {
      if (audio && audio.state === 'suspended') audio.resume();
    },
    audioContext() {
      return audio;
    },
    toggleFullScreen,
    // Fidelity: when a program ends in the browser its last picture stays, with a line below it.
    ended() {
      if (ended) return;
      ended = true;
      document.body.classList.add('kret-ended');
      if (audio) audio.close();
    },
    listen() {
      window.addEventListener('keydown', onKey);
      window.addEventListener('pointerdown', startAudio);
      const button = document.getElementById('kret-full-screen');
      if (button) {
        button.addEventListener('click', (e) => {
          toggleFullScreen();
          button.blur();  // Enter and Space are the game's keys, not the button's
          e.preventDefault();
        });
      }
      // The button shows while the pointer moves over the page, and goes a few seconds after.
      let hide = 0;
      window.addEventListener('pointermove', () => {
        document.body.classList.add('kret-pointer');
        clearTimeout(hide);
        hide = setTimeout(() => document.body.classList.remove('kret-pointer'), 3000);
      });
    },
  };
})();

Module.kret.listen();
Module['onExit'] = () => Module.kret.ended();
