// bmedit in the browser: loads bmedit.wasm, runs the program on a canvas, and brings the
// edited file back. The module does the PC's work (key words, code page 437); this file
// draws, listens and handles files. No library, no build step.
'use strict';
(() => {
  const COLUMNS = 80;
  const ROWS = 25;
  const SCREEN_BYTES = COLUMNS * ROWS * 2;
  // The 16 PC text colours.
  const PALETTE = ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500',
    '#aaaaaa', '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55',
    '#ffffff'];
  const FONT = '"DejaVu Sans Mono", "Liberation Mono", Consolas, Menlo, "Courier New", monospace';
  const CURSOR_BLINK_MS = 267;
  // DOS error numbers the page reports for a write-back.
  const ACCESS_DENIED = 5;
  const WRITE_FAULT = 29;
  // Entry kinds of the game directory, as the module's WebFiles::EntryKind.
  const ABSENT = 0;
  const FILE = 1;
  const DIRECTORY = 2;
  // Key kinds and modifier bits, as the module's WebKeys.
  const CHARACTER = 0;
  const CONTROL = 1;
  const EXTENDED = 2;
  const KEYPAD = 3;
  const SHIFT = 1;
  const CTRL = 2;
  const ALT = 4;
  // DOM key names: the control keys by their ASCII code, the others by their index in the
  // module's list of keys without a character code (PcKeys::Extended).
  const CONTROL_KEYS = { Backspace: 8, Tab: 9, Enter: 13, Escape: 27 };
  const EXTENDED_KEYS = ['Home', 'ArrowUp', 'PageUp', 'ArrowLeft', 'ArrowRight', 'End',
    'ArrowDown', 'PageDown', 'Insert', 'Delete', 'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7',
    'F8', 'F9', 'F10', 'F11', 'F12'];
  const BREAK_KEYS = ['Pause', 'Cancel'];
  // Asyncify's states.
  const UNWINDING = 1;
  const REWINDING = 2;

  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const context = canvas.getContext('2d', { alpha: false });

  let compiled = null;   // the WebAssembly.Module, compiled once per page load
  let run = null;        // the current run, see Start
  let runCount = 0;
  let glyphs = null;     // the Unicode text of each code page 437 character
  let cellWidth = 0;
  let cellHeight = 0;
  let drawScheduled = false;
  let cursorPhase = true;
  const patterns = new Map();
  const offeredUrls = [];

  // ---- The module --------------------------------------------------------------------------

  const moduleReady = (async () => {
    const response = await fetch('bmedit.wasm');
    if (!response.ok) throw new Error(`bmedit.wasm: ${response.status}`);
    compiled = await WebAssembly.compile(await response.arrayBuffer());
    const probe = await WebAssembly.instantiate(compiled, { env: hostImports({}) });
    glyphs = [];
    for (let code = 0; code < 256; ++code) {
      glyphs.push(String.fromCodePoint(probe.exports.bmedit_glyph(code)));
    }
  })();

  // The imports for one run. The waits suspend the module: the import starts an unwind and
  // leaves its promise in the run; Resume rewinds into the import with the promise's value.
  function hostImports(state) {
    const wait = (start) => (...args) => {
      const exports = state.exports;
      if (exports.asyncify_get_state() === REWINDING) {
        exports.asyncify_stop_rewind();
        return state.resumeValue;
      }
      state.pending = start(...args);
      state.asyncData = exports.bmedit_async_data();
      exports.asyncify_start_unwind(state.asyncData);
      return 0;
    };
    return {
      host_present: () => ScheduleDraw(),
      host_tone: (frequency) => Tone(state, frequency),
      host_wait_key: wait(() => new Promise((resolve) => {
        state.keyWaiter = resolve;
        ScheduleDraw();
        NotifyIdle(state);
      })),
      host_wait_ms: wait((milliseconds) => {
        state.clockMs += milliseconds;
        return new Promise((resolve) => setTimeout(resolve, milliseconds));
      }),
      host_write_back: wait((address, length, stampMs) =>
        WriteBack(state, Bytes(state, address, length).slice(), stampMs)),
      host_end: wait((status, address, length) => {
        state.ended = true;
        state.exitStatus = status;
        state.output = Bytes(state, address, length).slice();
        return new Promise(() => {});
      }),
    };
  }

  function Bytes(state, address, length) {
    return new Uint8Array(state.exports.memory.buffer, address, length);
  }

  // Runs the program until it waits, then again from where it waited, until it has ended.
  async function Drive(state) {
    const exports = state.exports;
    for (;;) {
      exports.bmedit_run();
      if (exports.asyncify_get_state() !== UNWINDING) throw new Error('the program returned');
      exports.asyncify_stop_unwind();
      if (state.ended) return;
      state.resumeValue = (await state.pending) || 0;
      exports.asyncify_start_rewind(state.asyncData);
    }
  }

  // ---- A run -------------------------------------------------------------------------------

  // source: { name, bytes, lastModified, userdata, profile, writable, handle }. The run
  // starts on the blank screen of a PC just switched on, or on bmedit.startingScreen:
  // { rows (text, code page 437, from row 0), cursor ([row, column]) }.
  async function Start(source) {
    await moduleReady;
    StopTone();
    const state = {
      source, exports: null, pending: null, resumeValue: 0, keyWaiter: null, ended: false,
      exitStatus: 0, output: new Uint8Array(0), written: null, writeError: 0, clockMs: 0,
      tones: [], keysTaken: [], audio: null, id: ++runCount,
    };
    const instance = await WebAssembly.instantiate(compiled, { env: hostImports(state) });
    state.exports = instance.exports;
    const exports = state.exports;
    const bytes = source.bytes || new Uint8Array(0);
    if (bytes.length > exports.bmedit_profile_capacity()) {
      throw new Error(`${source.name} is too big to be a save file (${bytes.length} bytes)`);
    }
    Bytes(state, exports.bmedit_profile_buffer(), bytes.length).set(bytes);
    exports.bmedit_prepare(source.userdata, source.profile, bytes.length,
      source.lastModified || 0, source.writable ? 1 : 0);
    const start = window.bmedit.startingScreen;
    if (start && start.rows) {
      const memory = Bytes(state, exports.bmedit_display(), SCREEN_BYTES);
      start.rows.forEach((text, row) => {
        for (let column = 0; column < COLUMNS && column < text.length; ++column) {
          memory[(row * COLUMNS + column) * 2] = text.charCodeAt(column) & 0xFF;
        }
      });
    }
    if (start && start.cursor) exports.bmedit_place_cursor(start.cursor[0], start.cursor[1]);
    run = state;
    ShowRunning();
    Draw(true);
    canvas.focus();
    try {
      await Drive(state);
    } catch (error) {
      state.ended = true;
      state.failure = error;
      console.error('bmedit stopped:', error);
    }
    StopTone(state);
    Draw(true);
    NotifyIdle(state);
    ShowResult(state);
  }

  function Idle(state) {
    return state.ended || (state.keyWaiter !== null && state.exports.bmedit_queued_keys() === 0);
  }

  const idleWaiters = [];

  function NotifyIdle(state) {
    if (!state || state !== run || !Idle(state)) return;
    const ready = idleWaiters.filter((waiter) => waiter.run <= state.id);
    if (ready.length === 0) return;
    idleWaiters.splice(0, idleWaiters.length, ...idleWaiters.filter((w) => w.run > state.id));
    Draw(false);
    ready.forEach((waiter) => waiter.resolve());
  }

  // ---- Keys --------------------------------------------------------------------------------

  function Modifiers(event) {
    return (event.shiftKey ? SHIFT : 0) | (event.ctrlKey ? CTRL : 0) | (event.altKey ? ALT : 0);
  }

  // The key's kind and value for the module, or null for a key the page leaves alone.
  function Classify(event) {
    if (event.key in CONTROL_KEYS) return [CONTROL, CONTROL_KEYS[event.key]];
    if (event.code.startsWith('Numpad') && /^[0-9*+\-./]$/.test(event.key)) {
      return [KEYPAD, event.key.charCodeAt(0)];
    }
    const extended = EXTENDED_KEYS.indexOf(event.key);
    if (extended >= 0) return [EXTENDED, extended];
    const points = [...event.key];
    if (points.length === 1) return [CHARACTER, points[0].codePointAt(0)];
    return null;
  }

  function OnKeyDown(event) {
    const state = run;
    if (!state || state.ended || event.metaKey || event.isComposing) return;
    const exports = state.exports;
    if (BREAK_KEYS.includes(event.key) || event.code === 'Pause') {
      event.preventDefault();
      exports.bmedit_break();
      state.keysTaken.push(-1);
    } else {
      const key = Classify(event);
      if (!key) return;
      const keyWord = exports.bmedit_key(key[0], key[1], Modifiers(event));
      if (keyWord === 0) return;
      event.preventDefault();
      state.keysTaken.push(keyWord);
    }
    const waiter = state.keyWaiter;
    state.keyWaiter = null;
    if (waiter) waiter(0);
  }

  // ---- The speaker -------------------------------------------------------------------------

  function Tone(state, frequency) {
    state.tones.push([state.clockMs, frequency]);
    try {
      if (!state.audio) {
        const Audio = window.AudioContext || window.webkitAudioContext;
        if (!Audio) return;
        state.audio = { context: new Audio(), oscillator: null };
      }
      StopTone(state);
      if (frequency === 0) return;
      const audio = state.audio;
      const gain = audio.context.createGain();
      gain.gain.value = 0.05;
      gain.connect(audio.context.destination);
      audio.oscillator = audio.context.createOscillator();
      audio.oscillator.type = 'square';
      audio.oscillator.frequency.value = frequency;
      audio.oscillator.connect(gain);
      audio.oscillator.start();
    } catch (error) {
      state.audio = null;  // no sound in this browser; the program goes on silently
    }
  }

  function StopTone(state = run) {
    const audio = state && state.audio;
    if (audio && audio.oscillator) {
      audio.oscillator.stop();
      audio.oscillator.disconnect();
      audio.oscillator = null;
    }
  }

  // ---- Drawing -----------------------------------------------------------------------------

  // The cells as last drawn, and the cursor as last shown: what the canvas holds.
  const drawn = { cells: new Uint8Array(SCREEN_BYTES), cursor: null, border: -1 };

  function ScheduleDraw() {
    if (drawScheduled) return;
    drawScheduled = true;
    requestAnimationFrame(() => {
      drawScheduled = false;
      Draw(false);
    });
  }

  function Layout() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, document.documentElement.clientWidth - 40) * ratio;
    const height = Math.max(1, window.innerHeight - 230) * ratio;
    const size = Math.max(4, Math.floor(Math.min(width / COLUMNS, height / (2 * ROWS))));
    if (size === cellWidth) return false;
    cellWidth = size;
    cellHeight = 2 * size;
    canvas.width = COLUMNS * cellWidth;
    canvas.height = ROWS * cellHeight;
    canvas.style.width = `${canvas.width / ratio}px`;
    canvas.style.height = `${canvas.height / ratio}px`;
    patterns.clear();
    return true;
  }

  // The shades (B0h to B2h) as dot patterns anchored to the canvas, so that neighbouring
  // cells join without a seam; one dot is an eighth of the cell's width.
  const SHADES = { 0xB0: [[0, 0]], 0xB1: [[0, 0], [1, 1]], 0xB2: [[0, 0], [1, 0], [0, 1]] };
  // The blocks as parts of the cell: left, top, width, height in eighths and sixteenths.
  const BLOCKS = { 0xDB: [0, 0, 8, 16], 0xDC: [0, 8, 8, 8], 0xDD: [0, 0, 4, 16],
    0xDE: [4, 0, 4, 16], 0xDF: [0, 0, 8, 8] };

  function ShadePattern(code, foreground, background) {
    const key = `${code}/${foreground}/${background}`;
    let pattern = patterns.get(key);
    if (pattern) return pattern;
    const dot = Math.max(1, Math.round(cellWidth / 8));
    const tile = document.createElement('canvas');
    tile.width = tile.height = 2 * dot;
    const tileContext = tile.getContext('2d');
    tileContext.fillStyle = PALETTE[background];
    tileContext.fillRect(0, 0, 2 * dot, 2 * dot);
    tileContext.fillStyle = PALETTE[foreground];
    for (const [x, y] of SHADES[code]) tileContext.fillRect(x * dot, y * dot, dot, dot);
    pattern = context.createPattern(tile, 'repeat');
    patterns.set(key, pattern);
    return pattern;
  }

  function DrawCell(row, column, code, attribute) {
    const x = column * cellWidth;
    const y = row * cellHeight;
    const foreground = attribute & 0x0F;
    const background = attribute >> 4;
    if (code in SHADES) {
      context.fillStyle = ShadePattern(code, foreground, background);
      context.fillRect(x, y, cellWidth, cellHeight);
      return;
    }
    context.fillStyle = PALETTE[background];
    context.fillRect(x, y, cellWidth, cellHeight);
    context.fillStyle = PALETTE[foreground];
    const block = BLOCKS[code];
    if (block) {
      const left = Math.round((block[0] * cellWidth) / 8);
      const top = Math.round((block[1] * cellHeight) / 16);
      context.fillRect(x + left, y + top, Math.round(((block[0] + block[2]) * cellWidth) / 8) -
        left, Math.round(((block[1] + block[3]) * cellHeight) / 16) - top);
      return;
    }
    if (code === 0 || code === 0x20 || code === 0xFF) return;
    context.save();
    context.beginPath();
    context.rect(x, y, cellWidth, cellHeight);
    context.clip();
    context.fillText(glyphs[code], x + cellWidth / 2, y + cellHeight / 2);
    context.restore();
  }

  // The BIOS cursor: scan lines start to end of an 8-line cell; bit 5 of the start line
  // (without bit 6) hides it.
  function CursorOf(exports) {
    const packed = exports.bmedit_cursor();
    const cursor = { row: packed & 0xFF, column: (packed >> 8) & 0xFF,
      start: (packed >> 16) & 0xFF, end: packed >>> 24 };
    cursor.visible = (cursor.start & 0x60) !== 0x20 && cursor.row < ROWS &&
      cursor.column < COLUMNS;
    return cursor;
  }

  function Draw(everything) {
    if (!run || !glyphs) return;
    const exports = run.exports;
    if (Layout()) everything = true;
    const memory = Bytes(run, exports.bmedit_display(), SCREEN_BYTES);
    const border = exports.bmedit_border() & 0x0F;
    if (border !== drawn.border) {
      $('frame').style.background = PALETTE[border];
      drawn.border = border;
    }
    context.font = `${Math.floor(Math.min(cellHeight * 0.8, cellWidth * 1.6))}px ${FONT}`;
    context.textAlign = 'center';
    context.textBaseline = 'middle';
    const old = drawn.cursor;
    const cursor = CursorOf(exports);
    for (let cell = 0; cell < COLUMNS * ROWS; ++cell) {
      const at = cell * 2;
      const row = Math.floor(cell / COLUMNS);
      const column = cell % COLUMNS;
      const underOldCursor = old && old.visible && old.row === row && old.column === column;
      if (!everything && !underOldCursor && memory[at] === drawn.cells[at] &&
          memory[at + 1] === drawn.cells[at + 1]) continue;
      DrawCell(row, column, memory[at], memory[at + 1]);
      drawn.cells[at] = memory[at];
      drawn.cells[at + 1] = memory[at + 1];
    }
    if (cursor.visible && cursorPhase) {
      const first = Math.min(cursor.start & 0x1F, 7);
      const last = Math.min(cursor.end & 0x1F, 7);
      if (first <= last) {
        const top = Math.floor((first * cellHeight) / 8);
        const bottom = Math.floor(((last + 1) * cellHeight) / 8);
        context.fillStyle = PALETTE[memory[(cursor.row * COLUMNS + cursor.column) * 2 + 1] & 0x0F];
        context.fillRect(cursor.column * cellWidth, cursor.row * cellHeight + top, cellWidth,
          bottom - top);
      }
    }
    drawn.cursor = cursor;
  }

  setInterval(() => {
    cursorPhase = !cursorPhase || !window.bmedit.cursorBlinks;
    if (run && drawn.cursor && drawn.cursor.visible) Draw(false);
  }, CURSOR_BLINK_MS);
  window.addEventListener('resize', () => Draw(true));

  // ---- Files -------------------------------------------------------------------------------

  function WithTimeout(promise, milliseconds) {
    let timer = 0;
    const timeout = new Promise((resolve, reject) => {
      timer = setTimeout(() => reject(new Error('the write-back took too long')), milliseconds);
    });
    return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
  }

  // The file's bytes at its close: written through the handle when the file was opened in
  // place, kept to offer otherwise. Resolves to 0 or a DOS error number.
  async function WriteBack(state, bytes, stampMs) {
    state.written = { bytes, stampMs };
    const handle = state.source.handle;
    if (!handle) return 0;
    try {
      if (handle.queryPermission &&
          (await handle.queryPermission({ mode: 'readwrite' })) !== 'granted') {
        state.writeError = ACCESS_DENIED;
        return ACCESS_DENIED;
      }
      await WithTimeout((async () => {
        const writable = await handle.createWritable();
        try {
          await writable.write(bytes);
          await writable.close();
        } catch (error) {
          await writable.abort().catch(() => {});
          throw error;
        }
      })(), window.bmedit.writeBackTimeoutMs);
      return 0;
    } catch (error) {
      console.warn('bmedit: the write-back failed:', error);
      state.writeError = error && error.name === 'NotAllowedError' ? ACCESS_DENIED : WRITE_FAULT;
      return state.writeError;
    }
  }

  async function ReadFile(file) {
    return new Uint8Array(await file.arrayBuffer());
  }

  // A file chosen without a handle: edited in the page, offered as a download afterwards.
  async function OpenFile(file) {
    return Start({ name: file.name, bytes: await ReadFile(file), lastModified: file.lastModified,
      userdata: DIRECTORY, profile: FILE, writable: true, handle: null });
  }

  // Read-write permission is asked for now, while the user is choosing; refused, the file is
  // read-only and the program says it cannot be opened for Read/Write.
  async function Permission(handle) {
    if (!handle.requestPermission) return true;
    try {
      return (await handle.requestPermission({ mode: 'readwrite' })) === 'granted';
    } catch (error) {
      return false;
    }
  }

  async function OpenFileHandle(handle) {
    const writable = await Permission(handle);
    const file = await handle.getFile();
    return Start({ name: file.name, bytes: await ReadFile(file), lastModified: file.lastModified,
      userdata: DIRECTORY, profile: FILE, writable, handle });
  }

  async function Entry(directory, name) {
    for await (const entry of directory.values()) {
      if (entry.name.toLowerCase() === name) return entry;
    }
    return null;
  }

  // A game folder: userdata\users.dat inside it, found as DOS finds names, whatever it is.
  async function OpenDirectoryHandle(directory) {
    const source = { name: 'USERS.DAT', bytes: null, lastModified: 0, userdata: ABSENT,
      profile: ABSENT, writable: false, handle: null };
    const userdata = await Entry(directory, 'userdata');
    if (userdata) source.userdata = userdata.kind === 'directory' ? DIRECTORY : FILE;
    const profile = userdata && userdata.kind === 'directory' ?
      await Entry(userdata, 'users.dat') : null;
    if (profile && profile.kind === 'directory') source.profile = DIRECTORY;
    if (profile && profile.kind === 'file') {
      source.profile = FILE;
      source.writable = await Permission(profile);
      const file = await profile.getFile();
      Object.assign(source, { name: file.name, bytes: await ReadFile(file),
        lastModified: file.lastModified, handle: profile });
    }
    return Start(source);
  }

  async function OpenHandle(handle) {
    return handle.kind === 'directory' ? OpenDirectoryHandle(handle) : OpenFileHandle(handle);
  }

  // ---- The zip: the edited file with its date and time -------------------------------------

  const CRC_TABLE = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
      let c = n;
      for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
      table[n] = c >>> 0;
    }
    return table;
  })();

  function Crc32(bytes) {
    let crc = 0xFFFFFFFF;
    for (const byte of bytes) crc = CRC_TABLE[(crc ^ byte) & 0xFF] ^ (crc >>> 8);
    return (crc ^ 0xFFFFFFFF) >>> 0;
  }

  function Push(out, value, size) {
    for (let i = 0; i < size; ++i) out.push(Math.floor(value / 2 ** (8 * i)) & 0xFF);
  }

  // One stored entry (PKWARE APPNOTE 4.3): DOS date and time in local time, as DOS keeps it,
  // and the extended timestamp (extra field 5455h) with the UTC seconds that unzip restores.
  function MakeZip(name, bytes, stampMs) {
    const when = new Date(stampMs);
    const year = Math.min(Math.max(when.getFullYear(), 1980), 2107);
    const dosDate = ((year - 1980) << 9) | ((when.getMonth() + 1) << 5) | when.getDate();
    const dosTime = (when.getHours() << 11) | (when.getMinutes() << 5) |
      (when.getSeconds() >> 1);
    const nameBytes = new TextEncoder().encode(name);
    const crc = Crc32(bytes);
    const extra = [0x55, 0x54, 5, 0, 1];
    Push(extra, Math.max(0, Math.floor(stampMs / 1000)), 4);
    const header = (signature, central) => {
      const out = [];
      Push(out, signature, 4);
      if (central) Push(out, 0x0314, 2);  // made by Unix, 2.0: the mode below applies
      for (const field of [20, 0x0800, 0, dosTime, dosDate]) Push(out, field, 2);
      for (const field of [crc, bytes.length, bytes.length]) Push(out, field, 4);
      Push(out, nameBytes.length, 2);
      Push(out, extra.length, 2);
      if (central) {
        for (const field of [0, 0, 0]) Push(out, field, 2);  // comment, disk, internal
        Push(out, 0o100644 * 0x10000, 4);  // a regular file, rw-r--r--
        Push(out, 0, 4);  // the local header's offset
      }
      out.push(...nameBytes, ...extra);
      return out;
    };
    const local = header(0x04034B50, false);
    const central = header(0x02014B50, true);
    const end = [];
    Push(end, 0x06054B50, 4);
    for (const field of [0, 0, 1, 1]) Push(end, field, 2);
    Push(end, central.length, 4);
    Push(end, local.length + bytes.length, 4);
    Push(end, 0, 2);
    const zip = new Uint8Array(local.length + bytes.length + central.length + end.length);
    zip.set(local, 0);
    zip.set(bytes, local.length);
    zip.set(central, local.length + bytes.length);
    zip.set(end, local.length + bytes.length + central.length);
    return zip;
  }

  // ---- The page around the screen ----------------------------------------------------------

  function Offer(link, name, bytes, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    offeredUrls.push(url);
    link.href = url;
    link.download = name;
  }

  function ShowRunning() {
    while (offeredUrls.length > 0) URL.revokeObjectURL(offeredUrls.pop());
    $('choose').hidden = true;
    $('result').hidden = true;
    $('message').hidden = true;
    $('frame').hidden = false;
  }

  function ShowResult(state) {
    const written = state.written && !state.failure && state.exitStatus === 0;
    const inPlace = Boolean(state.source.handle);
    const name = state.source.name || 'USERS.DAT';
    let outcome = '';
    if (state.failure) {
      outcome = `The program stopped: ${state.failure.message}. The file is unchanged.`;
    } else if (state.exitStatus === 255) {
      outcome = 'Stopped by the break key. The file is unchanged.';
    } else if (state.exitStatus !== 0) {
      outcome = `The program stopped with runtime error ${state.exitStatus}. ` +
        'The file is unchanged.';
    } else if (written && inPlace && state.writeError === 0) {
      outcome = `${name} was written back in place.`;
    } else if (written && inPlace) {
      outcome = `${name} could not be written back; download the edited file instead.`;
    } else if (written) {
      outcome = `Download the edited ${name}.`;
    } else {
      outcome = 'Nothing was written: the file is unchanged.';
    }
    $('outcome').textContent = outcome;
    const offer = written && (!inPlace || state.writeError !== 0);
    $('download').hidden = !offer;
    if (offer) Offer($('download'), name, state.written.bytes, 'application/octet-stream');
    if (written) {
      Offer($('download-zip'), `${name}.zip`, MakeZip(name, state.written.bytes,
        state.written.stampMs), 'application/zip');
    }
    $('offer').hidden = !written;
    $('date-note').hidden = !written;
    $('result').hidden = false;
  }

  function ShowMessage(text) {
    $('message').textContent = text;
    $('message').hidden = false;
  }

  function Guard(promise) {
    promise.catch((error) => {
      if (error && error.name === 'AbortError') return;  // the chooser was closed
      ShowMessage(error && error.message ? error.message : String(error));
    });
  }

  function Choose() {
    $('result').hidden = true;
    $('choose').hidden = false;
    $('open-file').focus();
  }

  $('open-file').addEventListener('click', () => {
    if (window.showOpenFilePicker) {
      Guard(window.showOpenFilePicker({ multiple: false })
        .then(([handle]) => OpenFileHandle(handle)));
    } else {
      $('file-input').click();
    }
  });
  $('open-folder').hidden = !window.showDirectoryPicker;
  $('open-folder').addEventListener('click', () => {
    Guard(window.showDirectoryPicker({ mode: 'readwrite' }).then(OpenDirectoryHandle));
  });
  $('file-input').addEventListener('change', (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (file) Guard(OpenFile(file));
  });
  $('again').addEventListener('click', Choose);
  $('mode-note').textContent = window.showOpenFilePicker ?
    'This browser can edit the file in place: it asks to write to it when you choose it.' :
    'This browser cannot write to your files: you get the edited file as a download.';

  const zone = $('drop-zone');
  zone.addEventListener('dragover', (event) => {
    if (run && !run.ended) return;
    event.preventDefault();
    zone.classList.add('dragging');
  });
  zone.addEventListener('dragleave', () => zone.classList.remove('dragging'));
  zone.addEventListener('drop', (event) => {
    zone.classList.remove('dragging');
    if (run && !run.ended) return;
    event.preventDefault();
    const item = event.dataTransfer.items && event.dataTransfer.items[0];
    if (item && item.kind === 'file' && item.getAsFileSystemHandle) {
      const file = item.getAsFile();
      Guard(item.getAsFileSystemHandle().then((handle) => {
        if (handle) return OpenHandle(handle);
        if (file) return OpenFile(file);
        throw new Error('Drop the USERS.DAT file or the game folder.');
      }));
      return;
    }
    const file = event.dataTransfer.files[0];
    if (file) Guard(OpenFile(file));
  });
  document.addEventListener('keydown', OnKeyDown);
  Guard(moduleReady);

  // ---- What the page's tests read ----------------------------------------------------------

  window.bmedit = {
    ready: moduleReady,
    start: Start,
    openFile: OpenFile,
    openHandle: OpenHandle,
    makeZip: MakeZip,
    startingScreen: null,
    // How long a write-back in place may take before it counts as failed.
    writeBackTimeoutMs: 15000,
    cursorBlinks: true,
    // The number of runs started so far.
    runs: () => runCount,
    // Resolves when run `number` (default: the latest) or a later one has started and its
    // program waits for a key with none queued, or has ended; the canvas is drawn by then.
    whenIdle(number = Math.max(runCount, 1)) {
      return new Promise((resolve) => {
        idleWaiters.push({ run: number, resolve });
        NotifyIdle(run);
      });
    },
    // The display memory, the canvas's cells and cursor, and the run's outcome so far.
    snapshot() {
      const state = run;
      if (!state) return null;
      const exports = state.exports;
      return {
        display: Array.from(Bytes(state, exports.bmedit_display(), SCREEN_BYTES)),
        cursor: CursorOf(exports),
        cells: Array.from(drawn.cells),
        drawnCursor: drawn.cursor,
        border: exports.bmedit_border(),
        ended: state.ended,
        exitStatus: state.exitStatus,
        output: Array.from(state.output),
        written: state.written ? Array.from(state.written.bytes) : null,
        writtenStampMs: state.written ? state.written.stampMs : null,
        writeError: state.writeError,
        tones: state.tones.slice(),
        keysTaken: state.keysTaken.slice(),
        failure: state.failure ? String(state.failure) : null,
      };
    },
  };
})();
