// bmedit in the browser: runs bmedit.wasm on a canvas and brings the edited file back. The
// module does the PC's work (key words, code page 437); this file draws, listens and keeps
// files. No library, no build step.
'use strict';
(() => {
  const COLUMNS = 80;
  const ROWS = 25;
  const SCREEN_BYTES = 4000;
  const PALETTE = ['#000', '#00a', '#0a0', '#0aa', '#a00', '#a0a', '#a50', '#aaa', '#555',
    '#55f', '#5f5', '#5ff', '#f55', '#f5f', '#ff5', '#fff'];  // the 16 PC text colours
  const FONT = '"DejaVu Sans Mono","Liberation Mono",Consolas,Menlo,monospace';
  const ACCESS_DENIED = 5;  // DOS error numbers of a failed write-back
  const WRITE_FAULT = 29;
  const [ABSENT, FILE, DIRECTORY] = [0, 1, 2];  // WebFiles::EntryKind
  const [CHARACTER, CONTROL, EXTENDED, KEYPAD] = [0, 1, 2, 3];  // WebKeys::Kind
  const CONTROL_KEYS = { Backspace: 8, Tab: 9, Enter: 13, Escape: 27 };
  // In the order of PcKeys::Extended.
  const EXTENDED_KEYS = ['Home', 'ArrowUp', 'PageUp', 'ArrowLeft', 'ArrowRight', 'End',
    'ArrowDown', 'PageDown', 'Insert', 'Delete', 'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7',
    'F8', 'F9', 'F10', 'F11', 'F12'];
  const [UNWINDING, REWINDING] = [1, 2];  // asyncify's states
  const Extended = (name) => [EXTENDED, EXTENDED_KEYS.indexOf(name)];
  // The on-screen keys, five to a row: label, what a screen reader says (beginning with the
  // label, for those who name a key by what it shows), the key (a digit's is its own), and
  // the Ctrl-C's modifier; 'break' and 'type' are the page's own. The two keys that end the
  // run at once, Esc and Ctrl-C, stand at opposite corners.
  const SOFT_KEYS = [['7'], ['8'], ['9'], ['\u2191', 'Up', Extended('ArrowUp')],
    ['Esc\nsave', 'Esc save and quit', [CONTROL, 27]], ['4'], ['5'], ['6'],
    ['\u2193', 'Down', Extended('ArrowDown')], ['Tab', '', [CONTROL, 9]], ['1'], ['2'], ['3'],
    ['\u2190', 'Left', Extended('ArrowLeft')], ['\u2192', 'Right', Extended('ArrowRight')],
    ['0'], ['\u232B', 'Backspace', [CONTROL, 8]], ['Del', '', Extended('Delete')],
    ['Ins', '', Extended('Insert')], ['Enter', '', [CONTROL, 13]], ['Home', '', Extended('Home')],
    ['End', '', Extended('End')], ['\u2328', 'Type digits', 'type'],
    ['Break', 'Break key', 'break'],
    ['Ctrl-C\nquit', 'Ctrl-C quit without saving', [CHARACTER, 99], 2]];

  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const api = {};
  let compiled = null;  // the module, compiled once; each run is a fresh instance
  let run = null;
  let runCount = 0;
  let glyphs = [];  // the text of each code page 437 character
  let cellWidth = 0;
  let cellHeight = 0;
  let drawScheduled = false;
  let cursorPhase = true;
  const patterns = new Map();
  const offered = [];
  const idleWaiters = [];
  const drawn = { cells: new Uint8Array(SCREEN_BYTES), cursor: null, border: -1 };

  const ready = (async () => {
    const response = await fetch('bmedit.wasm');
    if (!response.ok) throw new Error(`bmedit.wasm: ${response.status}`);
    compiled = await WebAssembly.compile(await response.arrayBuffer());
    const probe = await WebAssembly.instantiate(compiled, { env: Imports({}) });
    for (let code = 0; code < 256; ++code) {
      glyphs.push(String.fromCodePoint(probe.exports.bmedit_glyph(code)));
    }
  })();

  const Bytes = (state, address, length) =>
    new Uint8Array(state.exports.memory.buffer, address, length);

  // The imports of one run. A wait starts an unwind and leaves its promise in the run; Drive
  // then rewinds into the same import, which returns the promise's value.
  function Imports(state) {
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
      host_present: ScheduleDraw,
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
        Object.assign(state, { ended: true, exitStatus: status,
          output: Bytes(state, address, length).slice() });
        return new Promise(() => {});
      }),
    };
  }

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

  // source: { name, bytes, lastModified, userdata, profile, writable, handle }. The run
  // starts on the blank screen of a PC just switched on, or on api.startingScreen:
  // { rows (text in code page 437 from row 0), cursor ([row, column]) }.
  async function Start(source) {
    await ready;
    StopTone(run);
    const state = { source, keyWaiter: null, ended: false, exitStatus: 0, output: [],
      written: null, writeError: 0, clockMs: 0, tones: [], keysTaken: [], id: ++runCount };
    state.exports = (await WebAssembly.instantiate(compiled, { env: Imports(state) })).exports;
    const exports = state.exports;
    const bytes = source.bytes || [];
    if (bytes.length > exports.bmedit_profile_capacity()) {
      throw new Error(`${source.name} is too big to be a save file (${bytes.length} bytes)`);
    }
    Bytes(state, exports.bmedit_profile_buffer(), bytes.length).set(bytes);
    if (source.crc !== undefined && exports.bmedit_profile_crc32(bytes.length) !== source.crc) {
      throw new Error(source.zip + UNREADABLE);
    }
    exports.bmedit_prepare(source.userdata, source.profile, bytes.length,
      source.lastModified || 0, source.writable ? 1 : 0);
    const start = api.startingScreen || {};
    const memory = Bytes(state, exports.bmedit_display(), SCREEN_BYTES);
    (start.rows || []).forEach((text, row) => {
      for (let column = 0; column < COLUMNS && column < text.length; ++column) {
        memory[(row * COLUMNS + column) * 2] = text.charCodeAt(column);
      }
    });
    if (start.cursor) exports.bmedit_place_cursor(...start.cursor);
    run = state;
    ShowRunning(source);
    Draw(true);
    FocusEditor();
    try {
      await Drive(state);
    } catch (error) {
      Object.assign(state, { ended: true, failure: error });
      console.error('bmedit stopped:', error);
    }
    StopTone(state);
    ShowResult(state);
    Draw(true);
    NotifyIdle(state);
  }

  function NotifyIdle(state) {
    if (!state || state !== run ||
        !(state.ended || (state.keyWaiter && !state.exports.bmedit_key_waiting()))) return;
    const due = idleWaiters.filter((waiter) => waiter.run <= state.id);
    Describe(state);
    if (due.length === 0) return;
    idleWaiters.splice(0, Infinity, ...idleWaiters.filter((waiter) => waiter.run > state.id));
    Draw(false);
    due.forEach((waiter) => waiter.resolve());
  }

  // Keys: sorted here, turned into key words by the module

  function Classify(event) {
    const key = event.key;
    if (key in CONTROL_KEYS) return [CONTROL, CONTROL_KEYS[key]];
    if (event.code.startsWith('Numpad') && /^[0-9*+\-./]$/.test(key)) {
      return [KEYPAD, key.charCodeAt(0)];
    }
    if (EXTENDED_KEYS.includes(key)) return [EXTENDED, EXTENDED_KEYS.indexOf(key)];
    return [...key].length === 1 ? [CHARACTER, key.codePointAt(0)] : null;
  }

  // Queues the key (null: the break key) for the run; whether the PC took it.
  function Send(key, modifiers = 0) {
    const state = run;
    if (!state || state.ended) return false;
    const exports = state.exports;
    let taken = -1;
    if (!key) exports.bmedit_break();
    else if (!(taken = exports.bmedit_key(key[0], key[1], modifiers))) return false;
    state.keysTaken.push(taken);
    const waiter = state.keyWaiter;
    state.keyWaiter = null;
    if (waiter) waiter(0);
    return true;
  }

  // The break key is Ctrl+Break, which browsers call Pause or Cancel. A soft keyboard's
  // keydown (Unidentified) is left to its input event.
  function OnKeyDown(event) {
    if (event.metaKey || event.isComposing) return;
    const breaks = ['Pause', 'Cancel'].includes(event.key) || event.code === 'Pause';
    const key = breaks ? null : Classify(event);
    if ((breaks || key) &&
        Send(key, event.shiftKey | (event.ctrlKey << 1) | (event.altKey << 2))) {
      event.preventDefault();
      if (!document.body.classList.contains('typed')) {
        document.body.classList.add('typed');  // a keyboard: the on-screen keys may go
        ScheduleDraw();
      }
    }
  }

  // A soft keyboard types into #typing, which keeps one space: whatever comes beside it is
  // typed, and the space gone is a Backspace.
  const typing = $('typing');
  typing.value = ' ';
  typing.oninput = () => {
    const text = typing.value;
    typing.value = ' ';
    if (!text.includes(' ')) Send([CONTROL, 8]);
    for (const character of text.replace(' ', '')) Send([CHARACTER, character.codePointAt(0)]);
  };
  // The editor's keys go to #typing, a text entry: a screen reader lets a text entry have the
  // keys (where a canvas, even as an application, leaves the arrows and the digits to the
  // reader's own navigation). A finger has it only on asking, tapping the screen, so that
  // the soft keyboard does not cover the form at every start.
  function FocusEditor() {
    if (matchMedia('(pointer: coarse)').matches) document.activeElement.blur();
    else typing.focus({ preventScroll: true });
  }
  canvas.onclick = () => typing.focus();
  for (const [label, spoken, key = [CHARACTER, label.charCodeAt(0)], modifiers] of SOFT_KEYS) {
    const button = document.createElement('button');
    Object.assign(button, { type: 'button', textContent: label });
    if (spoken) button.setAttribute('aria-label', spoken);
    button.onpointerdown = (event) => event.preventDefault();  // the focus stays
    button.onclick = () => (key === 'type' ? typing.focus() : Send(key === 'break' ? null : key,
      modifiers));
    $('keys').append(button);
  }

  // The speaker

  function Tone(state, frequency) {
    state.tones.push([state.clockMs, frequency]);
    StopTone(state);
    if (frequency === 0) return;
    try {
      state.audio = state.audio || new AudioContext();
      const gain = new GainNode(state.audio, { gain: 0.05 });
      gain.connect(state.audio.destination);
      state.oscillator = new OscillatorNode(state.audio, { type: 'square', frequency });
      state.oscillator.connect(gain);
      state.oscillator.start();
    } catch (error) {
      state.oscillator = null;  // no sound here; the program goes on silently
    }
  }

  function StopTone(state) {
    if (state && state.oscillator) state.oscillator.stop();
    if (state) state.oscillator = null;
  }

  // Drawing

  function ScheduleDraw() {
    if (drawScheduled) return;
    drawScheduled = true;
    requestAnimationFrame(() => {
      drawScheduled = false;
      Draw(false);
    });
  }

  // Whole device pixels per cell, twice as high as wide. Upright, the screen takes the
  // whole width and the page scrolls to the keys. Otherwise it fills the window: the stage's
  // width (less the keys or the result beside it) and the window's height below what stands
  // above (less the keys or the result below), whichever way leaves it larger; but where
  // that would make a cell narrower than the page's own characters (a window zoomed in, or
  // small), it takes the width and the page scrolls. Below 4 CSS pixels a cell can hardly be
  // read: upright, the page says to turn the phone.
  function Layout() {
    const ratio = window.devicePixelRatio || 1;
    const [stage, side] = [$('stage'), $('side')];
    const upright = innerHeight > innerWidth;
    const Fit = (beside) => {
      stage.classList.toggle('beside', beside);
      const width = stage.clientWidth - (beside ? side.offsetWidth + 8 : 0) - 8;
      const height = innerHeight - stage.offsetTop - (beside ? 0 : side.offsetHeight + 8) - 16;
      return Math.min(width / COLUMNS, height / (2 * ROWS));
    };
    const [stacked, beside] = upright ? [0, 0] : [Fit(false), Fit(true)];
    let fit = Math.max(stacked, beside);
    if (fit < (matchMedia('(pointer: coarse)').matches ? 4 : 8)) {
      fit = (stage.clientWidth - 8) / COLUMNS;
      stage.classList.remove('beside');
    } else {
      stage.classList.toggle('beside', beside > stacked);
    }
    $('small').hidden = !(upright && fit < 4);
    const size = Math.max(2, Math.floor(ratio * fit));
    if (size === cellWidth) return false;
    [cellWidth, cellHeight] = [size, 2 * size];
    canvas.width = COLUMNS * cellWidth;
    canvas.height = ROWS * cellHeight;
    canvas.style.width = `${canvas.width / ratio}px`;
    patterns.clear();
    return true;
  }

  // The shades as dot patterns anchored to the canvas, so that neighbouring cells join
  // without a seam (a dot is an eighth of the cell's width); the blocks as parts of the
  // cell: left, top, right, bottom in eighths of its width and sixteenths of its height.
  const SHADES = { 0xB0: [[0, 0]], 0xB1: [[0, 0], [1, 1]], 0xB2: [[0, 0], [1, 0], [0, 1]] };
  const BLOCKS = { 0xDB: [0, 0, 8, 16], 0xDC: [0, 8, 8, 16], 0xDD: [0, 0, 4, 16],
    0xDE: [4, 0, 8, 16], 0xDF: [0, 0, 8, 8] };

  function Shade(code, foreground, background) {
    const key = `${code}/${foreground}/${background}`;
    if (!patterns.has(key)) {
      const dot = Math.max(1, Math.round(cellWidth / 8));
      const tile = document.createElement('canvas');
      tile.width = tile.height = 2 * dot;
      const paint = tile.getContext('2d');
      paint.fillStyle = PALETTE[background];
      paint.fillRect(0, 0, 2 * dot, 2 * dot);
      paint.fillStyle = PALETTE[foreground];
      for (const [x, y] of SHADES[code]) paint.fillRect(x * dot, y * dot, dot, dot);
      patterns.set(key, context.createPattern(tile, 'repeat'));
    }
    return patterns.get(key);
  }

  function DrawCell(x, y, code, attribute) {
    const foreground = PALETTE[attribute & 15];
    context.fillStyle = code in SHADES ? Shade(code, attribute & 15, attribute >> 4) :
      PALETTE[attribute >> 4];
    context.fillRect(x, y, cellWidth, cellHeight);
    context.fillStyle = foreground;
    const block = BLOCKS[code];
    if (block) {
      const [left, top, right, bottom] = block.map((part, i) =>
        Math.round(part * (i % 2 ? cellHeight / 16 : cellWidth / 8)));
      context.fillRect(x + left, y + top, right - left, bottom - top);
    } else if (!(code in SHADES) && code !== 0 && code !== 0x20 && code !== 0xFF) {
      context.save();
      context.beginPath();
      context.rect(x, y, cellWidth, cellHeight);
      context.clip();
      context.fillText(glyphs[code], x + cellWidth / 2, y + cellHeight / 2);
      context.restore();
    }
  }

  // The BIOS cursor: scan lines start to end of an 8-line cell; bit 5 of the start line
  // without bit 6 hides it.
  function CursorOf(exports) {
    const packed = exports.bmedit_cursor();
    const [row, column, start, end] = [0, 8, 16, 24].map((shift) => (packed >>> shift) & 255);
    return { row, column, start, end,
      visible: (start & 0x60) !== 0x20 && row < ROWS && column < COLUMNS };
  }

  // Draws the cells that changed since the last draw (all of them after a new layout).
  function Draw(everything) {
    if (!run || glyphs.length === 0 || $('frame').hidden) return;
    const exports = run.exports;
    if (Layout()) everything = true;
    const memory = Bytes(run, exports.bmedit_display(), SCREEN_BYTES);
    const border = exports.bmedit_border() & 15;
    if (border !== drawn.border) $('frame').style.background = PALETTE[drawn.border = border];
    context.font = `${Math.floor(Math.min(cellHeight * 0.8, cellWidth * 1.6))}px ${FONT}`;
    context.textAlign = 'center';
    context.textBaseline = 'middle';
    const old = drawn.cursor;
    const oldAt = old && old.visible ? (old.row * COLUMNS + old.column) * 2 : -1;
    for (let at = 0; at < SCREEN_BYTES; at += 2) {
      if (!everything && at !== oldAt && memory[at] === drawn.cells[at] &&
          memory[at + 1] === drawn.cells[at + 1]) continue;
      const cell = at / 2;
      DrawCell((cell % COLUMNS) * cellWidth, Math.floor(cell / COLUMNS) * cellHeight, memory[at],
        memory[at + 1]);
      drawn.cells.set(memory.subarray(at, at + 2), at);
    }
    const cursor = drawn.cursor = CursorOf(exports);
    const first = Math.min(cursor.start & 31, 7);
    const last = Math.min(cursor.end & 31, 7);
    if (cursor.visible && cursorPhase && first <= last) {
      const top = cursor.row * cellHeight + Math.floor((first * cellHeight) / 8);
      context.fillStyle = PALETTE[memory[(cursor.row * COLUMNS + cursor.column) * 2 + 1] & 15];
      context.fillRect(cursor.column * cellWidth, top, cellWidth,
        cursor.row * cellHeight + Math.floor(((last + 1) * cellHeight) / 8) - top);
    }
  }

  // The form as text for a screen reader (and for a screen too small to read): the setting
  // at the cursor with its value and the limits panel as the form draws them, the help
  // panel's keys, and at the end the program's last lines. The form's labels stand left of
  // the help panel's column, its keys in rows 3 to 8, the limits from column 46 in rows 10
  // and 11.
  const [HELP_COLUMN, LIMITS_COLUMN] = [44, 46];
  function Describe(state) {
    const memory = Bytes(state, state.exports.bmedit_display(), SCREEN_BYTES);
    const Text = (row, from = 0, to = COLUMNS) => Array.from(
      memory.subarray((row * COLUMNS + from) * 2, (row * COLUMNS + to) * 2)
        .filter((_, i) => i % 2 === 0),
      (code) => glyphs[code]).join('').replace(/[\s\0\u2592]+/g, ' ').trim();
    const cursor = CursorOf(state.exports);
    let said;
    if (state.ended) {
      const output = String.fromCharCode(...state.output).trim();
      const rows = Array.from({ length: cursor.row + 1 }, (_, row) => Text(row)).filter(Boolean);
      said = output || rows.slice(-2).join('. ');
    } else {
      const [label, value = ''] = Text(cursor.row, 0, HELP_COLUMN).split(' :');
      said = `${label}: ${value.trim() || 'empty'}. ${Text(10, LIMITS_COLUMN)}, ` +
        `${Text(11, LIMITS_COLUMN)}.`;
      DescribeSettings(state, Text);
      if (!$('help-keys').childElementCount) {
        for (let row = 3; row <= 8; ++row) {
          $('help-keys').append(Object.assign(document.createElement('li'),
            { textContent: Text(row, HELP_COLUMN).replace(' ', ': ') }));
        }
      }
    }
    if ($('field').textContent !== said) $('field').textContent = said;
  }

  // All eight settings as the form shows them, with their limits, in a list that is read
  // when asked for and never announced; the item of each is renewed only when it changes.
  function DescribeSettings(state, Text) {
    const exports = state.exports;
    const list = $('settings');
    for (let index = 0, place; (place = exports.bmedit_setting(index)); ++index) {
      const [row, column, width] = [0, 8, 16].map((shift) => (place >>> shift) & 255);
      const said = `${Text(row, 0, column).replace(/ ?:$/, '')}: ` +
        `${Text(row, column, column + width) || 'empty'}, from ` +
        `${exports.bmedit_setting_limit(index, 0)} to ${exports.bmedit_setting_limit(index, 1)}`;
      const item = list.children[index] || list.appendChild(document.createElement('li'));
      if (item.textContent !== said) item.textContent = said;
    }
  }

  setInterval(() => {
    cursorPhase = !cursorPhase || !api.cursorBlinks;
    if (drawn.cursor && drawn.cursor.visible) Draw(false);
  }, 267);
  addEventListener('resize', () => Draw(true));

  // Files

  // The file's bytes at its close: written through the handle when it was opened in place
  // (within api.writeBackTimeoutMs), kept to offer otherwise. 0 or a DOS error number. A file
  // that another program changed since the page read it is left as that program left it.
  async function WriteBack(state, bytes, stampMs) {
    state.written = { bytes, stampMs };
    const { handle, folder, bytes: read } = state.source;
    if (!handle) return 0;
    let timer = 0;
    try {
      if (handle.queryPermission &&
          (await handle.queryPermission({ mode: 'readwrite' })) !== 'granted') {
        throw new DOMException('no permission to write', 'NotAllowedError');
      }
      const write = (async () => {
        if ((state.changed = await Changed(handle, read))) return;
        const original = state.original = await OriginalOf(handle, read);
        // Beside a file found in a folder, the file as it was goes first to <name>.BAK.
        if (folder) {
          const backup = await Entry(folder, `${handle.name.toLowerCase()}.bak`) ||
            await folder.getFileHandle(`${handle.name.toUpperCase()}.BAK`, { create: true });
          await WriteFile(backup, original);
          state.backup = backup.name;
        }
        await WriteFile(handle, bytes);
      })();
      await Promise.race([write, new Promise((resolve, reject) => {
        timer = setTimeout(() => reject(new Error('the write took too long')),
          api.writeBackTimeoutMs);
      })]);
      return state.changed ? WRITE_FAULT : 0;
    } catch (error) {
      console.warn('bmedit: the write-back failed:', error);
      return (state.writeError = error.name === 'NotAllowedError' ? ACCESS_DENIED : WRITE_FAULT);
    } finally {
      clearTimeout(timer);
    }
  }

  const CHANGED_ELSEWHERE = 'Another program changed the file while it was open, nothing was ' +
    'written, start again to edit what it holds now.';

  // Whether another program changed the file since the page read `read` from it: what it holds
  // now differs in size or in a byte, or its name names no file any more. Its times decide
  // nothing: a program that only touched it changed nothing the game reads.
  async function Changed(handle, read) {
    const now = await handle.getFile().then((file) => file.arrayBuffer(), () => null);
    return !now || now.byteLength !== read.length ||
      new Uint8Array(now).some((byte, i) => byte !== read[i]);
  }

  // What each file edited in place held before the visit's first save to it: its backup, or
  // the original offered, stays that whatever later saves wrote.
  const originals = [];
  async function OriginalOf(handle, read) {
    for (const [known, bytes] of originals) {
      if (await known.isSameEntry(handle)) return bytes;
    }
    originals.push([handle, read]);
    return read;
  }

  async function WriteFile(handle, bytes) {
    const writable = await handle.createWritable();
    await writable.write(bytes).catch((error) => writable.abort().then(() => {
      throw error;
    }));
    await writable.close();
  }

  // A file of another name than the save file's is edited only when the user says so.
  function Confirmed(name) {
    if (/^users\.dat$/i.test(name)) return true;
    $('ask-text').textContent = `${name} is not named USERS.DAT, as the game's save file is. ` +
      'The editor would take it for a save file all the same. Edit it anyway?';
    Show('ask');
    $('ask-yes').focus();
    return new Promise((resolve) => {
      $('ask-yes').onclick = () => resolve(true);
      $('ask-no').onclick = () => resolve(ShowChooser());
    });
  }

  async function Contents(file, source) {
    return Object.assign(source, { name: file.name, lastModified: file.lastModified,
      bytes: new Uint8Array(await file.arrayBuffer()) });
  }

  // A file without a handle: edited in the page, offered as a download afterwards.
  async function OpenFile(file) {
    if (await IsZip(file)) return OpenZip(file);
    if (!(await Confirmed(file.name))) return undefined;
    return Start(await Contents(file, { userdata: DIRECTORY, profile: FILE, writable: true }));
  }

  // Read-write permission is asked for when the file is chosen; refused, the file is
  // read-only and the program says it cannot be opened for Read/Write.
  async function Permission(handle) {
    try {
      return !handle.requestPermission ||
        (await handle.requestPermission({ mode: 'readwrite' })) === 'granted';
    } catch (error) {
      return false;
    }
  }

  async function Entry(directory, name) {
    for await (const entry of directory.values()) {
      if (entry.name.toLowerCase() === name) return entry;
    }
    return null;
  }

  // A USERS.DAT opened in place, or a game folder with userdata\users.dat found in it as
  // DOS finds names, whatever stands there; a folder without userdata that holds a USERS.DAT
  // is taken for the userdata folder itself.
  async function OpenHandle(handle) {
    const source = { name: 'USERS.DAT', userdata: ABSENT, profile: ABSENT };
    let profile = handle;
    if (handle.kind === 'directory') {
      const own = await Entry(handle, 'users.dat');
      const userdata = await Entry(handle, 'userdata') || (own && own.kind === 'file' && handle);
      if (userdata) source.userdata = userdata.kind === 'directory' ? DIRECTORY : FILE;
      profile = source.userdata === DIRECTORY ? await Entry(userdata, 'users.dat') : null;
      if (profile && profile.kind === 'directory') source.profile = DIRECTORY;
      source.folder = source.userdata === DIRECTORY ? userdata : null;
      source.inFolder = handle.name;
    } else {
      const file = await handle.getFile();
      if (await IsZip(file)) return OpenZip(file);
      if (!(await Confirmed(handle.name))) return undefined;
      source.userdata = DIRECTORY;
    }
    if (profile && profile.kind === 'file') {
      Object.assign(source, { profile: FILE, handle: profile, writable: await Permission(profile) });
      await Contents(await profile.getFile(), source);
    }
    return Start(source);
  }

  // A .zip given for the save file, told by its first bytes, unless it is named as the save is.
  const IsZip = async (file) => !/^users\.dat$/i.test(file.name) &&
    /^PK(\x03\x04|\x05\x06)/.test(await file.slice(0, 4).text());
  const UNREADABLE = ' is a .zip that the page cannot read (damaged, encrypted or packed in ' +
    'another way): unpack it and choose its USERS.DAT.';

  // USERS.DAT out of a .zip (the page's own, or one of the userdata folder or of the game's
  // folder: the first users.dat alone or in a userdata folder, names in any case), edited as a
  // file without a handle; the .zip offered back holds it at the same path. The page reads the
  // central directory (PKWARE APPNOTE 4.3) and a stored or deflated file; Start checks its CRC.
  async function OpenZip(file) {
    const zip = new DataView(await file.arrayBuffer());
    const Word = (at) => zip.getUint16(at, true);
    const Long = (at) => zip.getUint32(at, true);
    const Check = (sound) => {
      if (!sound) throw new Error('not a zip that the page reads');
    };
    let source;
    try {
      let end = zip.byteLength - 22;
      while (Long(end) !== 0x06054B50) --end;
      for (let at = Long(end + 16), count = Word(end + 10); !source && count--;
        at += 46 + Word(at + 28) + Word(at + 30) + Word(at + 32)) {
        const raw = new Uint8Array(zip.buffer, at + 46, Word(at + 28));
        const parts = (Word(at + 8) & 0x800 ? new TextDecoder().decode(raw) :
          Array.from(raw, (code) => glyphs[code]).join('')).split(/[\\/]/);
        const [local, method, time, date] = [Long(at + 42), Word(at + 10), Word(at + 12),
          Word(at + 14)];
        Check(Long(at) === 0x02014B50);
        if (!/^(\/?([^/]+\/)?userdata\/)?users\.dat$/i.test(parts.join('/'))) continue;
        Check(Long(local) === 0x04034B50 && !(Word(at + 8) & 1) && [0, 8].includes(method));
        let bytes = new Uint8Array(zip.buffer, local + 30 + Word(local + 26) + Word(local + 28),
          Long(at + 20));
        if (method) {
          bytes = new Uint8Array(await new Response(new Blob([bytes]).stream()
            .pipeThrough(new DecompressionStream('deflate-raw'))).arrayBuffer());
        }
        Check(bytes.length === Long(at + 24));
        source = { name: parts[parts.length - 1], path: parts.filter(Boolean).join('/'),
          bytes: bytes.slice(), crc: Long(at + 16), zip: file.name, userdata: DIRECTORY,
          profile: FILE, writable: true, lastModified: new Date(1980 + (date >> 9),
            ((date >> 5) & 15) - 1, date & 31, time >> 11, (time >> 5) & 63, (time & 31) * 2)
            .getTime() };  // local time, as DOS keeps it
      }
    } catch (error) {
      throw new Error(file.name + UNREADABLE);
    }
    if (!source) {
      throw new Error(`${file.name} holds no USERS.DAT: choose the game's USERS.DAT, its folder ` +
        'or a .zip of either.');
    }
    return Start(source);
  }

  // The .zip of the file as the program left it, made by the module, the file at `path` in
  // it: the DOS date and time are local time, as DOS keeps them; the extended timestamp has
  // the UTC seconds.
  function MakeZip(state, path, stampMs) {
    const when = new Date(stampMs);
    const year = Math.min(Math.max(when.getFullYear(), 1980), 2107);
    const exports = state.exports;
    const nameBytes = new TextEncoder().encode(path);
    Bytes(state, exports.bmedit_zip_name(), nameBytes.length).set(nameBytes);
    const length = exports.bmedit_zip(nameBytes.length,
      ((year - 1980) << 9) | ((when.getMonth() + 1) << 5) | when.getDate(),
      (when.getHours() << 11) | (when.getMinutes() << 5) | (when.getSeconds() >> 1),
      Math.max(0, Math.floor(stampMs / 1000)));
    return Bytes(state, exports.bmedit_zip_archive(), length).slice();
  }

  // The name as DOS would have it, which every system can unpack: eight characters, a dot
  // and three, in capitals, anything DOS refuses as "_".
  function DosName(name) {
    const [base, extension] = name.toUpperCase().split(/\.(?=[^.]*$)/);
    const Clean = (part, length) => part.replace(/[^A-Z0-9!#$%&'()@^_`{}~-]/g, '_')
      .slice(0, length);
    return (Clean(base, 8) || '_') + (extension ? `.${Clean(extension, 3)}` : '');
  }

  // The page around the screen

  function Offer(link, name, bytes) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    offered.push(url);
    Object.assign(link, { href: url, download: name, hidden: false });
  }

  // Shows the page's parts named, hides the others.
  function Show(...shown) {
    for (const id of ['choose', 'ask', 'file-name', 'frame', 'typing', 'keys', 'help', 'field',
      'keys-said', 'form-text', 'small', 'result', 'message']) $(id).hidden = !shown.includes(id);
  }

  function ShowChooser() {
    Show('choose');
    scrollTo(0, 0);
    $('open-file').focus();
    return false;
  }

  function ShowRunning(source) {
    offered.splice(0).forEach((url) => URL.revokeObjectURL(url));
    $('file-name').textContent = `Editing ${source.name}` + (source.handle ? ' in place' : '') +
      (source.inFolder ? ` in the folder ${source.inFolder}` : '') +
      (source.zip ? ` from ${source.zip}` : '');
    $('help-keys').replaceChildren();
    $('settings').replaceChildren();
    $('field').textContent = '';
    Show('file-name', 'frame', 'typing', 'keys', 'help', 'field', 'keys-said', 'form-text');
    document.body.classList.add('running');
    scrollTo(0, 0);
  }

  function ShowResult(state) {
    const written = state.written && !state.failure && state.exitStatus === 0 && !state.changed;
    const inPlace = Boolean(state.source.handle);
    const { name, bytes, profile, zip, path } = state.source;
    const downloaded = written && (!inPlace || state.writeError);
    const unchanged = ' The file is unchanged.';
    let outcome = 'Nothing was written:' + unchanged.toLowerCase();
    if (state.failure) outcome = `The program stopped: ${state.failure.message}.${unchanged}`;
    else if (state.exitStatus === 255) outcome = `Stopped by the break key.${unchanged}`;
    else if (state.exitStatus) outcome = `Runtime error ${state.exitStatus}.${unchanged}`;
    else if (state.changed) outcome = CHANGED_ELSEWHERE;
    else if (!inPlace && written) outcome = `Download the edited ${name}.`;
    else if (downloaded) outcome = `${name} could not be written back; download the edited file.`;
    else if (written) {
      const kept = state.backup ? `is kept beside it as ${state.backup}` : 'is yours to download';
      outcome = `${name} was written back in place. The file as it was before your first save ` +
        `on this page ${kept}.`;
    }
    $('outcome').textContent = outcome;
    const record = state.exports.bmedit_record_bytes();
    const short = profile === FILE && state.exitStatus === 100 && bytes.length < record;
    $('explain').textContent = short ? `${name} holds ${bytes.length} bytes: too few for a ` +
      `Blastmoor save file, whose settings are among its first ${record} bytes. The game ` +
      'keeps its save file as USERS.DAT in the userdata folder of the game\'s folder.' : '';
    for (const id of ['download', 'download-zip', 'download-original']) $(id).hidden = true;
    if (downloaded) Offer($('download'), name, state.written.bytes);
    if (written) {
      Offer($('download-zip'), zip || `${name}.zip`,
        MakeZip(state, path || DosName(name), state.written.stampMs));
    }
    if (written && inPlace && !state.backup) {
      Offer($('download-original'), name, state.original || bytes);
    }
    $('put-back').textContent = downloaded ? 'To put it back, copy the download into the ' +
      'game\'s userdata folder and name it USERS.DAT, replacing the file there (a browser ' +
      'often renames a download, as "USERS (1).DAT").' +
      (zip ? ` The .zip holds it as ${path}, as ${zip} did.` : '') : '';
    $('date-note').textContent = written ? 'A browser cannot set a file\'s date: ' +
      (downloaded ? 'the download carries' : `${name} now carries`) + ' today\'s. The .zip ' +
      'holds the edited file with the date and time it had before; unpacked, it has them again.' :
      '';
    $('file-name').textContent = $('file-name').textContent.replace(/^Editing/, 'Done with');
    Show('file-name', 'frame', 'field', 'result');
    document.body.classList.remove('running');
    for (const id of ['explain', 'put-back', 'date-note']) $(id).hidden = !$(id).textContent;
    scrollTo(0, 0);
    $('again').focus();
  }

  function Guard(promise) {
    promise.catch((error) => {
      if (error.name === 'AbortError') return;  // the chooser was closed
      $('message').textContent = error.message;
      $('message').hidden = false;
    });
  }

  $('open-file').onclick = () => {
    if (!window.showOpenFilePicker) return $('file-input').click();
    return Guard(showOpenFilePicker().then(([handle]) => OpenHandle(handle)));
  };
  $('open-folder').hidden = !window.showDirectoryPicker;
  $('open-folder').onclick = () => Guard(showDirectoryPicker({ mode: 'readwrite' })
    .then(OpenHandle));
  $('file-input').onchange = (event) => {
    const file = event.target.files[0];
    event.target.value = '';
    if (file) Guard(OpenFile(file));
  };
  $('again').onclick = ShowChooser;
  $('mode-note').textContent = window.showOpenFilePicker ?
    'This browser edits the file in place: it asks to write to it when you choose it.' :
    'This browser cannot write to your files: you get the edited file as a download.';

  const zone = $('drop-zone');
  const Droppable = (event) => !(run && !run.ended) && event.dataTransfer.types.includes('Files');
  zone.ondragover = (event) => {
    if (!Droppable(event)) return;
    event.preventDefault();
    zone.classList.add('dragging');
  };
  zone.ondragleave = () => zone.classList.remove('dragging');
  zone.ondrop = (event) => {
    zone.classList.remove('dragging');
    if (!Droppable(event)) return;
    event.preventDefault();
    const items = [...event.dataTransfer.items].filter((entry) => entry.kind === 'file');
    if (items.length > 1) {
      Guard(Promise.reject(new Error(`Drop one file or folder at a time: of the ${items.length} ` +
        'dropped, none is edited.')));
      return;
    }
    const item = items[0];
    const file = item && item.getAsFile();
    // A file or folder with a handle is edited in place; a file without one is downloaded.
    const handle = item && item.getAsFileSystemHandle ? item.getAsFileSystemHandle() : null;
    Guard(Promise.resolve(handle).then((found) => {
      if (found) return OpenHandle(found);
      if (file) return OpenFile(file);
      throw new Error('Drop the USERS.DAT file or the game folder.');
    }));
  };
  document.addEventListener('keydown', OnKeyDown);
  Guard(ready);
  // The worker itself is always asked of the server, never of the HTTP cache: an update is
  // seen at the first visit online after it.
  if (navigator.serviceWorker) {
    navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).catch(() => {});
  }

  // For the page's tests and for anyone driving the page from the console.
  window.bmedit = Object.assign(api, {
    ready, start: Start, openFile: OpenFile, openHandle: OpenHandle,
    startingScreen: null,
    writeBackTimeoutMs: 15000,  // how long a write in place may take before it has failed
    cursorBlinks: true,
    runs: () => runCount,
    // Resolves when run `number` (default: the latest) or a later one waits for a key with
    // none queued, or has ended; the canvas is drawn by then.
    whenIdle: (number = Math.max(runCount, 1)) => new Promise((resolve) => {
      idleWaiters.push({ run: number, resolve });
      NotifyIdle(run);
    }),
    // The display memory and cursor, the canvas's cells and cursor, and the run's outcome.
    snapshot() {
      const state = run;
      if (!state) return null;
      const exports = state.exports;
      const written = state.written;
      return {
        display: Array.from(Bytes(state, exports.bmedit_display(), SCREEN_BYTES)),
        cursor: CursorOf(exports), cells: Array.from(drawn.cells), drawnCursor: drawn.cursor,
        border: exports.bmedit_border(), ended: state.ended, exitStatus: state.exitStatus,
        output: Array.from(state.output), written: written && Array.from(written.bytes),
        writtenStampMs: written && written.stampMs, writeError: state.writeError,
        tones: state.tones, keysTaken: state.keysTaken,
        failure: state.failure ? String(state.failure) : null,
      };
    },
  });
})();
