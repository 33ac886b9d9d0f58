// The page around the game: checks for WebGL, shows the loading progress, hands the game the
// options of the address, keeps the player's folder in the browser's storage (IndexedDB) with
// one tab at a time writing it, starts the sound on the first touch and keeps the page itself
// from scrolling or zooming.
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

  // The game's script and its program start loading at once (the script runs after this one, and
  // would ask for the program only then). The program is compiled as it comes down.
  const script = document.createElement('script');
  script.src = 'jigsaw.js';
  script.onerror = function () { showMessage('The game could not be loaded.'); };
  document.body.appendChild(script);
  const program = (function () {
    const download = fetch('jigsaw.wasm', { credentials: 'same-origin' });
    const whole = function (response) {
      if (!response.ok) throw new Error('jigsaw.wasm: ' + response.status + ' ' + response.statusText);
      return response.arrayBuffer().then(function (bytes) { return WebAssembly.compile(bytes); });
    };
    if (!WebAssembly.compileStreaming) return download.then(whole);
    return WebAssembly.compileStreaming(download).catch(function (error) {
      // A server that does not say application/wasm: compiled once all of it is in.
      console.warn('jigsaw: the program is compiled after its download (' + error + ')');
      return fetch('jigsaw.wasm', { credentials: 'same-origin' }).then(whole);
    });
  })();
  program.catch(function () { /* told when the game asks for it */ });

  // Without WebGL there is no game to start: its start is held, with a message. The check (a
  // context made and given back) is made while the program comes down, or else before the start.
  let webgl = null;
  function hasWebGL() {
    if (webgl === null) {
      const probe = document.createElement('canvas');
      const context = probe.getContext('webgl') || probe.getContext('experimental-webgl');
      webgl = !!context;
      const lose = context && context.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();
    }
    return webgl;
  }
  setTimeout(hasWebGL, 0);
  function holdWithoutWebGL() {
    if (hasWebGL()) return;
    console.error('jigsaw: this browser offers no WebGL; the game cannot be drawn');
    showMessage('Jigsaw needs WebGL, which this browser does not offer or has switched off. ' +
                'Try another browser, or turn hardware acceleration on.');
    addRunDependency('WebGL, which is missing');
  }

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
  // The game writes its records to /data, a folder in memory; the browser's storage keeps a copy
  // of it in IndexedDB the way emscripten's IDBFS lays one out (a database named after the folder,
  // one entry per path), read before the game starts. After every save the game hands the file
  // on (jigsawStore, with the save's number) and the whole folder is written in one transaction;
  // the game is told how that went (jigsawStored), and only then reports the save as kept.
  // Saves asked while one is being stored are stored together after it. The reads and writes are
  // our own rather than FS.syncfs: IDBFS never calls back when a transaction is abandoned (the
  // storage full, for one), which would leave a save pending for ever.
  const folder = '/data';
  const storeName = 'FILE_DATA';
  const storeVersion = 21;  // IDBFS.DB_VERSION of the emscripten the game is built with
  const storage = { db: null, unavailable: false, otherTab: false,
                    asked: 0, stored: 0, running: false, again: false };

  function describe(error) {
    if (!error || !error.name) return String(error);
    return error.message ? error.name + ': ' + error.message : error.name;
  }

  function openStorage() {
    return new Promise(function (resolve, reject) {
      const request = indexedDB.open(folder, storeVersion);
      request.onupgradeneeded = function () {
        const files = request.result.objectStoreNames.contains(storeName)
          ? request.transaction.objectStore(storeName) : request.result.createObjectStore(storeName);
        if (!files.indexNames.contains('timestamp'))
          files.createIndex('timestamp', 'timestamp', { unique: false });
      };
      request.onsuccess = function () { resolve(request.result); };
      request.onerror = function () { reject(request.error); };
      request.onblocked = function () { reject(new Error('an older copy of the game holds the storage')); };
    });
  }

  // Runs `work(store)` in one transaction; `done(error)` once it is committed or abandoned.
  function transact(mode, work, done) {
    let transaction;
    try {
      transaction = storage.db.transaction([storeName], mode);
    } catch (error) {
      done(error);
      return;
    }
    let finished = false;
    function finish(error) {
      if (!finished) { finished = true; done(error); }
    }
    transaction.oncomplete = function () { finish(null); };
    transaction.onabort = function () {
      finish(transaction.error || new Error('the browser abandoned the transaction'));
    };
    try {
      work(transaction.objectStore(storeName), function (error) {
        transaction.abort();
        finish(error);
      });
    } catch (error) {
      try { transaction.abort(); } catch (ignored) { /* already over */ }
      finish(error);
    }
  }

  // Every entry the storage holds, by path.
  function readEntries() {
    return new Promise(function (resolve, reject) {
      const entries = {};
      transact('readonly', function (files, fail) {
        files.openCursor().onsuccess = function (event) {
          const cursor = event.target.result;
          if (!cursor) return;
          entries[cursor.primaryKey] = cursor.value;
          cursor.continue();
        };
      }, function (error) {
        if (error) reject(error);
        else resolve(entries);
      });
    });
  }

  function writeEntries(entries) {
    // Folders before the files in them.
    for (const path of Object.keys(entries).sort()) {
      IDBFS.storeLocalEntry(path, entries[path], function (failure) { if (failure) throw failure; });
    }
  }

  function writeFolder(done) {
    let local = null;
    IDBFS.getLocalSet({ mountpoint: folder }, function (error, set) {
      if (error) throw error;
      local = set.entries;
    });
    transact('readwrite', function (files, fail) {
      const stored = {};
      files.index('timestamp').openKeyCursor().onsuccess = function (event) {
        const cursor = event.target.result;
        if (cursor) {
          stored[cursor.primaryKey] = cursor.key;
          cursor.continue();
          return;
        }
        for (const path of Object.keys(local).sort()) {
          const kept = stored[path];
          if (kept && kept.getTime() === local[path].timestamp.getTime()) continue;
          IDBFS.loadLocalEntry(path, function (failure, entry) {
            if (failure) { fail(failure); return; }
            files.put(entry, path);  // a refused put abandons the transaction
          });
        }
        for (const path of Object.keys(stored).sort().reverse()) {
          if (!(path in local)) files.delete(path);
        }
      };
    }, done);
  }

  function writeThrough() {
    if (storage.running) { storage.again = true; return; }
    storage.running = true;
    const upTo = storage.asked;
    function report(error) {
      storage.running = false;
      if (!error) storage.stored = upTo;
      Module.ccall('jigsawStored', null, ['number', 'string', 'string'],
                   [upTo, error ? (error.name || 'Error') : '', error ? describe(error) : '']);
      if (storage.again) { storage.again = false; writeThrough(); }
    }
    if (!storage.db) {
      // Saving is off then; a save that comes anyway is not kept.
      report(new Error('the browser\'s storage is not open'));
      return;
    }
    try {
      writeFolder(report);
    } catch (error) {
      report(error);
    }
  }

  // Opened, and read, while the game itself is still loading.
  let storageOpened;
  try {
    storageOpened = openStorage();
  } catch (error) {
    storageOpened = Promise.reject(error);
  }
  storageOpened.catch(function () { /* told when the folder is read */ });
  const storedEntries = storageOpened.then(function (db) {
    storage.db = db;
    return readEntries();
  });
  storedEntries.catch(function () { /* told when the folder is read */ });

  function readStoredFolder() {
    FS.mkdir(folder);
    FS.mount(IDBFS, {}, folder);
    addRunDependency('jigsaw-records');
    function finish() { removeRunDependency('jigsaw-records'); }
    storageOpened.then(function () {
      storedEntries.then(writeEntries).catch(function (error) {
        console.error('jigsaw: the records kept in this browser cannot be read (' + describe(error) +
                      '); starting with none');
        emptyFolder(folder);
      }).then(finish);
    }, function (error) {
      storage.unavailable = true;
      console.error('jigsaw: the browser\'s storage cannot be opened (' + describe(error) +
                    '); starting with no records, and none are kept');
      finish();
    });
  }

  function emptyFolder(path) {
    for (const name of FS.readdir(path)) {
      if (name === '.' || name === '..') continue;
      const full = path + '/' + name;
      if (FS.isDir(FS.stat(full).mode)) { emptyFolder(full); FS.rmdir(full); } else FS.unlink(full);
    }
  }

  // One tab keeps the records, as one game holds the records folder on the desktop: the first
  // tab holds a lock for as long as it is open, and a tab that finds it taken plays with saving
  // off. (The game asks through jigsawRecordsState once it starts.) That tab then waits for the
  // lock. It is handed the lock when the other tab goes, but also when the other tab starts
  // again (the player's reload, or "add pictures"), whose new page asks for the lock as it
  // starts: so it gives the lock straight back, and only once the player is on its menu and a
  // few seconds have passed does it take the lock, if it is still free, and start again. The
  // records it then keeps are the ones the other tab left in the browser's storage, read
  // afresh, not the copy it started with. A lock taken again by then: it waits as before.
  const held = function () { return new Promise(function () {}); };  // until the page goes
  const takeOverAfterMs = 3000;
  let menuShown = false;
  let otherTabLeft = false;  // the other tab let the lock go: it has gone, or is starting again
  let tryingToTakeOver = false;
  function startAgainIfTakingOver() {
    if (!otherTabLeft || !menuShown || tryingToTakeOver) return;
    tryingToTakeOver = true;
    setTimeout(function () {
      tryingToTakeOver = false;
      if (!menuShown) return;  // tried again when the player is back on the menu
      navigator.locks.request('jigsaw-records', { ifAvailable: true }, function (lock) {
        if (!lock) {
          console.log('jigsaw: the other tab has started again and keeps the records');
          otherTabLeft = false;
          waitForTheOtherTab();
          return undefined;
        }
        console.log('jigsaw: this tab keeps the records from now on, and starts again');
        location.reload();
        return held();
      }).catch(function (error) {
        console.warn('jigsaw: no lock on the records (' + describe(error) + ')');
      });
    }, takeOverAfterMs);
  }
  function waitForTheOtherTab() {
    navigator.locks.request('jigsaw-records', function () {
      console.log('jigsaw: the other tab has gone, or is starting again; this one keeps the ' +
                  'records from the menu on if they are still free then');
      otherTabLeft = true;
      startAgainIfTakingOver();
      return undefined;  // given back at once (see above)
    }).catch(function (error) {
      console.warn('jigsaw: no lock on the records (' + describe(error) + ')');
    });
  }
  const recordsLock = new Promise(function (resolve) {
    if (!navigator.locks) {
      console.warn('jigsaw: this browser cannot tell whether the game is open in another tab');
      resolve(true);
      return;
    }
    navigator.locks.request('jigsaw-records', { ifAvailable: true }, function (lock) {
      resolve(lock !== null);
      if (lock) return held();
      waitForTheOtherTab();
      return undefined;
    }).catch(function (error) {
      console.warn('jigsaw: no lock on the records (' + describe(error) + ')');
      resolve(true);
    });
  });
  function waitForTheLock() {
    addRunDependency('jigsaw-records-lock');
    recordsLock.then(function (held) {
      storage.otherTab = !held;
      removeRunDependency('jigsaw-records-lock');
    });
  }

  // ---- the player's own pictures ----------------------------------------------------------------
  // The chosen files go to a folder of their own, the game's importer makes a package of them (the
  // same as --add-pictures on the desktop), and once it is stored the game starts again with it.
  const chooser = document.getElementById('pictures');
  // Whether the saves asked so far are stored, once the storage has answered for all of them.
  function whenStored() {
    return new Promise(function (done) {
      (function wait() {
        if (!storage.running && !storage.again) done(storage.stored === storage.asked);
        else setTimeout(wait, 50);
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
      // The package is kept only when the browser's storage has it (the game logs it if not).
      if (made && await whenStored()) location.reload();
    } finally {
      for (const name of FS.readdir(folder)) if (name !== '.' && name !== '..') FS.unlink(folder + '/' + name);
    }
  }
  chooser.addEventListener('change', function () {
    addPictures().catch(function (error) { console.error('jigsaw: the pictures could not be added (' + error + ')'); });
  });

  // ---- the content, in two packages ---------------------------------------------------------------
  // Each package is NAME.data with its file list NAME.json. jigsaw, what the menu needs, is
  // fetched from the start, the bar of the loading screen saying how far it is, and main waits
  // for it. jigsaw-pictures, the packages' pictures and the other sounds, is fetched after the
  // menu's first frame, a bar at the bottom saying how far it is, while the game holds the
  // player's input (touches and keys wait, in order, and are handled once it is in). A game
  // started on a board or a screen (?play=, ?open=) needs the pictures at once: main waits for
  // both then.
  const more = document.getElementById('more');
  const moreBar = more.querySelector('div');
  const moreText = more.querySelector('span');
  const startsOnAScreen = args.includes('--play') || args.includes('--open');
  const pictures = { fetched: null, settled: false };  // settled: in, or given up

  function fetchFile(name, type, progress) {
    return new Promise(function (resolve, reject) {
      const request = new XMLHttpRequest();
      request.open('GET', name);
      request.responseType = type;
      if (progress) request.onprogress = progress;
      request.onload = function () {
        if (request.status === 200 && request.response) resolve(request.response);
        else reject(new Error(name + ': ' + request.status + ' ' + request.statusText));
      };
      request.onerror = function () { reject(new Error(name + ': the network failed')); };
      request.send();
    });
  }

  // The file list and the data of package `name`; `shown` is the bar that follows the download.
  function fetchPackage(name, shown) {
    let expected = 0;
    const list = fetchFile(name + '.json', 'json').then(function (files) {
      expected = (files && files.remote_package_size) || 0;
      return files;
    });
    const data = fetchFile(name + '.data', 'arraybuffer', function (event) {
      const total = event.total || expected;
      if (total) shown.style.width = Math.min(100, 100 * event.loaded / total).toFixed(1) + '%';
    });
    return Promise.all([list, data]);
  }

  // The files into the content folder, sharing the downloaded bytes, as emscripten's own
  // package loader does; how many there were.
  function installPackage(parts) {
    const files = parts[0] && parts[0].files;
    const bytes = new Uint8Array(parts[1]);
    if (!Array.isArray(files) || !files.length) throw new Error('the package\'s list names no files');
    for (const file of files) {
      FS.mkdirTree(file.filename.slice(0, file.filename.lastIndexOf('/')));
      FS.createDataFile(file.filename, null, bytes.subarray(file.start, file.end), true, true, true);
    }
    return files.length;
  }

  const menuContent = fetchPackage('jigsaw', bar);
  menuContent.catch(function () { /* told when installed */ });
  function waitForTheContent() {
    addRunDependency('jigsaw-content');
    menuContent.then(installPackage).catch(function (error) {
      // The game starts without it, and says what it misses.
      console.error('jigsaw: the game\'s content could not be loaded (' + describe(error) + ')');
    }).then(function () {
      removeRunDependency('jigsaw-content');
    });
  }

  function fetchPictures() {
    if (!pictures.fetched) pictures.fetched = fetchPackage('jigsaw-pictures', moreBar);
    return pictures.fetched;
  }

  function picturesFailed(error) {
    console.error('jigsaw: the pictures could not be loaded (' + describe(error) +
                  '); the packages show without them');
  }

  // Before main, for a game that starts on a board or a screen.
  function waitForThePictures() {
    if (!startsOnAScreen) return;
    addRunDependency('jigsaw-pictures');
    fetchPictures().then(installPackage).catch(picturesFailed).then(function () {
      pictures.settled = true;
      removeRunDependency('jigsaw-pictures');
    });
  }
  if (startsOnAScreen) fetchPictures().catch(function () { /* told when installed */ });

  // After the menu's first frame, for a game that starts on the menu.
  function loadPicturesAfterTheMenu() {
    if (pictures.settled || pictures.fetched) return;
    more.classList.remove('hidden');
    fetchPictures().then(installPackage).then(function (count) {
      console.log('jigsaw: ' + count + ' files of pictures and sounds are in');
      more.classList.add('hidden');
    }, function (error) {
      picturesFailed(error);
      moreBar.style.width = '0';
      moreText.textContent = 'Some pictures could not be loaded.';
      setTimeout(function () { more.classList.add('hidden'); }, 8000);
    }).then(function () {
      pictures.settled = true;
      window.jigsawPicturesIn = performance.now();
      Module.ccall('jigsawPicturesArrived', null, [], []);
    });
  }

  window.Module = {
    canvas: canvas,
    arguments: args,
    preRun: [holdWithoutWebGL, waitForTheLock, readStoredFolder, waitForTheContent,
             waitForThePictures],
    postRun: [function () {
      // main has set the game's frames going; this runs right after the first of them is drawn.
      requestAnimationFrame(function () {
        window.jigsawFirstFrame = performance.now();
        loadPicturesAfterTheMenu();
      });
    }],
    // The program compiled above, for the game's script.
    instantiateWasm: function (imports, receive) {
      program.then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) {
          receive(instance, module);
        });
      }).catch(function (error) {
        console.error('jigsaw: the game\'s program could not be loaded (' + describe(error) + ')');
        showMessage('The game could not be loaded.');
      });
      return {};
    },
    jigsawStore: function (number) {
      storage.asked = Math.max(storage.asked, number);
      writeThrough();
    },
    // Whether the pictures are in the content folder (or given up) yet; until then the game
    // holds the player's input.
    jigsawPicturesSettled: function () { return pictures.settled; },
    // The last save handed on, and the last the browser's storage holds (with all before it).
    jigsawSaves: function () { return { asked: storage.asked, stored: storage.stored }; },
    // 0 when this tab keeps the records, 1 when another tab does, 2 when the browser has no
    // storage for them.
    jigsawRecordsState: function () { return storage.otherTab ? 1 : storage.unavailable ? 2 : 0; },
    // The game is on its menu (or has left it): "add pictures" is shown there in a tab that
    // keeps the records, and a tab taking over the records starts again there.
    jigsawOnMenu: function (onMenu) {
      menuShown = onMenu;
      const keeps = !storage.otherTab && !storage.unavailable;
      document.getElementById('add').style.display = onMenu && keeps ? 'block' : 'none';
      startAgainIfTakingOver();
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

  canvas.focus();
})();
