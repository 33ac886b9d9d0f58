// The page around the game: checks for WebGL, shows the loading progress, hands the game the
// options of the address, keeps the player's folder in the browser's storage (IndexedDB), starts
// the sound on the first touch and keeps the page itself from scrolling or zooming.
'use strict';

(function () {
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const progress = document.getElementById('progress');
  const bar = progress.firstElementChild;
  const status = document.getElementById('status');

  function showMessage(text) {
    loading.classList.remove('hidden');
    progress.classList.add('hidden');
    status.textContent = text;
  }

  // Without WebGL there is no game to load.
  const probe = document.createElement('canvas');
  const probeContext = probe.getContext('webgl') || probe.getContext('experimental-webgl');
  if (!probeContext) {
    console.error('jigsaw: this browser offers no WebGL; the game cannot be drawn');
    showMessage('Jigsaw needs WebGL, which this browser does not offer or has switched off. ' +
                'Try another browser, or turn hardware acceleration on.');
    return;
  }
  const lose = probeContext.getExtension('WEBGL_lose_context');
  if (lose) lose.loseContext();

  // The options of the address the game understands (?seed=7&play=pictures/a.jpg&level=0,
  // ?open=records, ?no-effects, ?log=info); others are left to the page.
  const gameOptions = ['seed', 'play', 'level', 'open', 'log', 'no-effects'];
  const args = [];
  for (const [key, value] of new URLSearchParams(location.search)) {
    if (!gameOptions.includes(key)) continue;
    args.push('--' + key);
    if (value !== '') args.push(value);
  }

  // ---- the player's folder in IndexedDB ---------------------------------------------------------
  // The game writes its records to /data; after every save the folder is written through to the
  // browser's storage. Saves asked while one is being stored are stored together after it.
  const store = { asked: 0, stored: 0, running: false, again: false };
  function writeThrough() {
    if (store.running) { store.again = true; return; }
    store.running = true;
    const upTo = store.asked;
    FS.syncfs(false, function (error) {
      store.running = false;
      if (error) console.error('jigsaw: the records could not be stored in this browser (' + error + ')');
      else store.stored = upTo;
      if (store.again) { store.again = false; writeThrough(); }
    });
  }

  function readStoredFolder() {
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    addRunDependency('jigsaw-records');
    let done = false;
    function finish() {
      if (done) return;
      done = true;
      removeRunDependency('jigsaw-records');
    }
    try {
      FS.syncfs(true, function (error) {
        if (error) {
          console.error('jigsaw: the records kept in this browser cannot be read (' + error +
                        '); starting with none');
          emptyFolder('/data');
        }
        finish();
      });
    } catch (error) {
      console.error('jigsaw: the browser\'s storage cannot be opened (' + error + '); starting with no records');
      finish();
    }
  }

  function emptyFolder(path) {
    for (const name of FS.readdir(path)) {
      if (name === '.' || name === '..') continue;
      const full = path + '/' + name;
      if (FS.isDir(FS.stat(full).mode)) { emptyFolder(full); FS.rmdir(full); } else FS.unlink(full);
    }
  }

  // ---- the player's own pictures ----------------------------------------------------------------
  // The chosen files go to a folder of their own, the game's importer makes a package of them (the
  // same as --add-pictures on the desktop), and once it is stored the game starts again with it.
  const chooser = document.getElementById('pictures');
  function whenStored() {
    return new Promise(function (done) {
      (function wait() {
        if (!store.running && store.stored === store.asked) done(); else setTimeout(wait, 50);
      })();
    });
  }
  async function addPictures() {
    const files = Array.from(chooser.files || []);
    chooser.value = '';
    if (!files.length) return;
    const folder = '/import/My pictures';
    FS.mkdirTree(folder);
    try {
      for (const [i, file] of files.entries()) {
        const name = String(i).padStart(3, '0') + '-' + file.name.replace(/[^A-Za-z0-9._-]/g, '_');
        FS.writeFile(folder + '/' + name, new Uint8Array(await file.arrayBuffer()));
      }
      const made = Module.ccall('jigsawAddPictures', 'number', ['string', 'number'], [folder, 0]);
      if (made) {
        await whenStored();
        location.reload();
      }
    } finally {
      for (const name of FS.readdir(folder)) if (name !== '.' && name !== '..') FS.unlink(folder + '/' + name);
    }
  }
  chooser.addEventListener('change', function () {
    addPictures().catch(function (error) { console.error('jigsaw: the pictures could not be added (' + error + ')'); });
  });

  // ---- loading ----------------------------------------------------------------------------------
  function setStatus(text) {
    const numbers = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || '');
    if (numbers) {
      bar.style.width = (100 * Number(numbers[1]) / Number(numbers[2])).toFixed(1) + '%';
      status.textContent = 'Loading pictures…';
    } else if (text) {
      status.textContent = text.replace(/\.\.\.$/, '…');
    }
  }

  window.Module = {
    canvas: canvas,
    arguments: args,
    preRun: [readStoredFolder],
    postRun: [function () {
      // main has set the game's frames going; this runs right after the first of them is drawn.
      requestAnimationFrame(function () { window.jigsawFirstFrame = performance.now(); });
    }],
    setStatus: setStatus,
    jigsawStore: function () { store.asked += 1; writeThrough(); },
    // How many saves the browser's storage holds so far, of how many asked.
    jigsawSaves: function () { return { asked: store.asked, stored: store.stored }; },
    jigsawShowPictureControl: function (shown) {
      document.getElementById('add').style.display = shown ? 'block' : 'none';
    },
    jigsawFailed: function () { showMessage('Jigsaw could not start; the browser console says why.'); },
    onRuntimeInitialized: function () {
      loading.classList.add('hidden');
    },
    onAbort: function (what) {
      showMessage('Jigsaw stopped: ' + what);
    },
  };

  // ---- the page itself stays still under the fingers ---------------------------------------------
  const still = { passive: false };
  document.addEventListener('touchmove', function (e) { e.preventDefault(); }, still);
  document.addEventListener('gesturestart', function (e) { e.preventDefault(); }, still);
  document.addEventListener('dblclick', function (e) { e.preventDefault(); }, still);
  document.addEventListener('wheel', function (e) { if (e.ctrlKey) e.preventDefault(); }, still);

  // Browsers keep sound off until the player touches the page; the first touch starts it. (A
  // finger counts as a touch for this when it lifts, a mouse button or key when it goes down.)
  function startSound() {
    const context = Module.SDL2 && Module.SDL2.audioContext;
    if (context && context.state === 'suspended') context.resume();
    canvas.focus();
  }
  for (const type of ['touchend', 'pointerup', 'mousedown', 'keydown'])
    document.addEventListener(type, startSound, { capture: true });

  // The advertisement after a solve: a page that shows ads defines jigsawShowAd(); ours logs it.
  if (typeof window.jigsawShowAd !== 'function') {
    window.jigsawShowAd = function () { console.log('jigsaw: an advertisement would be shown here'); };
  }

  // Offline after the first visit.
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch(function (error) {
      console.warn('jigsaw: no offline copy (' + error + ')');
    });
  }

  const script = document.createElement('script');
  script.src = 'jigsaw.js';
  script.onerror = function () { showMessage('The game could not be loaded.'); };
  document.body.appendChild(script);
  canvas.focus();
})();
