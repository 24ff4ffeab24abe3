// What the browser suites share: the static server and headless Chromium, a page of bmedit
// with its console and network watched, real key presses, and the game directory a case
// starts from, in a temporary folder or in the origin-private file system.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync, utimesSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { Serve } from '../../tools/static-server.mjs';

export const WEB_DIR = process.env.BMEDIT_WEB_DIR;
export const CHROMIUM = process.env.BMEDIT_CHROMIUM || 'chromium';
const LAUNCH_TIMEOUT_MS = 30000;
const EXPORT_TIMEOUT_MS = 120000;
const STEP_TIMEOUT_MS = 15000;

// The case table as web_cases_export gives it: the cases, the simulated PC's runs of them
// and the usual profile file.
export function ExportCases() {
  const folder = mkdtempSync(join(tmpdir(), 'bmedit-cases-'));
  try {
    const output = join(folder, 'cases.json');
    const run = spawnSync(process.env.BMEDIT_CASE_EXPORT, [process.env.BMEDIT_CASE_FILE, output],
      { timeout: EXPORT_TIMEOUT_MS, encoding: 'utf8' });
    if (run.status !== 0) throw new Error(`web_cases_export failed: ${run.stderr || run.error}`);
    return JSON.parse(readFileSync(output, 'utf8'));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The server and the browser for one suite; Close stops both.
export async function OpenSession() {
  if (!WEB_DIR) throw new Error('BMEDIT_WEB_DIR is not set: run the suites through ctest');
  const { server, url } = await Serve(WEB_DIR);
  let browser;
  try {
    browser = await chromium.launch({
      executablePath: CHROMIUM,
      headless: true,
      // Chromium's sandbox, but for root, which Chromium refuses to sandbox.
      chromiumSandbox: process.getuid() !== 0,
      timeout: LAUNCH_TIMEOUT_MS,
      args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update', '--disable-sync'],
    });
  } catch (error) {
    server.close();
    throw error;
  }
  const scratch = mkdtempSync(join(tmpdir(), 'bmedit-web-'));
  return {
    url,
    browser,
    scratch,
    async Close() {
      await browser.close();
      await new Promise((resolve) => server.close(resolve));
      rmSync(scratch, { recursive: true, force: true });
    },
  };
}

// A fresh page (its own context: storage, downloads) with bmedit loaded. `problems` collects
// console errors, uncaught exceptions and requests for anything but the page's own files.
export async function OpenPage(session, options = {}) {
  const context = await session.browser.newContext({ acceptDownloads: true,
    viewport: { width: 1280, height: 900 }, ...options });
  context.setDefaultTimeout(STEP_TIMEOUT_MS);
  const page = await context.newPage();
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`exception: ${error.message}`));
  page.on('request', (request) => {
    if (!request.url().startsWith(session.url) && !request.url().startsWith('blob:') &&
        !request.url().startsWith('data:')) {
      problems.push(`request: ${request.url()}`);
    }
  });
  await page.goto(session.url);
  await page.evaluate(() => window.bmedit.ready);
  return { context, page, problems, async Close() { await context.close(); } };
}

// Waits until run `run` (default: the latest) waits for a key with none queued, or has
// ended; its snapshot.
// Waits until the page's service worker has its copy of the page's files and answers the
// page's requests: what "loaded" means for a page that is to work offline. Going offline
// before it has fetched its own script makes the browser log "An unknown error occurred when
// fetching the script" (the registration's fetch fails), which a loaded machine shows.
export async function WorkerInCharge(page) {
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller) {
      await new Promise((resolve) => { navigator.serviceWorker.oncontrollerchange = resolve; });
    }
  });
}

// Runs `body` on a fresh page of `session`, then expects no console error and no request for
// anything but the page's own files.
export async function WithFreshPage(session, body, options = {}) {
  const opened = await OpenPage(session, options);
  try {
    await body(opened.page, opened);
    assert.deepEqual(opened.problems, [], 'console errors or requests for other files');
  } finally {
    await opened.Close();
  }
}

// Row `row` of a snapshot's display memory as text, blanks at its end cut.
export function Row(snapshot, row) {
  return String.fromCharCode(...snapshot.display.slice(row * 160, row * 160 + 160)
    .filter((_, i) => i % 2 === 0).map((code) => (code === 0 ? 0x20 : code))).trimEnd();
}

export async function Settle(page, run = undefined) {
  await page.evaluate((number) => window.bmedit.whenIdle(number), run);
  return page.evaluate(() => window.bmedit.snapshot());
}

// Pages that suites take turns with: a run after another on the same page is "edit another
// file", which is far cheaper than a new page. Take() waits for a free one.
export function PagePool(session, size) {
  const free = [];
  const waiting = [];
  const all = [];
  let opening = 0;
  return {
    async Take() {
      if (free.length > 0) return free.pop();
      if (all.length + opening < size) {
        ++opening;
        try {
          const opened = await OpenPage(session);
          all.push(opened);
          return opened;
        } finally {
          --opening;
        }
      }
      return new Promise((resolve) => waiting.push(resolve));
    },
    Give(opened) {
      opened.problems.length = 0;
      if (waiting.length > 0) waiting.shift()(opened);
      else free.push(opened);
    },
    // A page that failed may be in any state: it is closed, and a fresh one takes its place.
    async Discard(opened) {
      all.splice(all.indexOf(opened), 1);
      await opened.Close().catch(() => {});
      if (waiting.length > 0) {
        const fresh = await OpenPage(session);
        all.push(fresh);
        waiting.shift()(fresh);
      }
    },
    async Close() {
      for (const opened of all) await opened.Close().catch(() => {});
    },
  };
}

// Types one key of the case table as a person would on a US keyboard. A glyph that no key
// of the layout types comes as the keydown a keyboard of another layout would send.
export async function PressKey(page, key) {
  if (key.glyph !== undefined) {
    const text = String.fromCodePoint(key.glyph);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: text, text,
      unmodifiedText: text });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: text });
    await cdp.detach();
    return;
  }
  await page.keyboard.press(key.press);
}

const NAMED_PRESSES = {
  Esc: 'Escape', Enter: 'Enter', Tab: 'Tab', Backspace: 'Backspace', Space: 'Space',
  Minus: '-', Plus: '+', Period: '.', Comma: ',', Slash: '/', Up: 'ArrowUp', Down: 'ArrowDown',
  Left: 'ArrowLeft', Right: 'ArrowRight', Home: 'Home', End: 'End', PgUp: 'PageUp',
  PgDn: 'PageDown', Ins: 'Insert', Del: 'Delete', 'Ctrl-Left': 'Control+ArrowLeft',
  'Ctrl-Right': 'Control+ArrowRight', 'Ctrl-Home': 'Control+Home', 'Ctrl-End': 'Control+End',
  'Ctrl-PgUp': 'Control+PageUp', 'Ctrl-PgDn': 'Control+PageDown', Break: 'Control+Pause',
};
// The control characters 28 to 31 and the Ctrl keys that type them.
const CONTROL_PRESSES = { 27: 'Escape', 28: 'Control+\\', 29: 'Control+]', 30: 'Control+^',
  31: 'Control+_' };
// Scan codes of F1 to F10 plain, with Shift, Ctrl and Alt; F11 and F12 after them.
const FUNCTION_SCANS = [[59, ''], [84, 'Shift+'], [94, 'Control+'], [104, 'Alt+']];
const F11_SCANS = { 133: 'F11', 134: 'F12', 135: 'Shift+F11', 136: 'Shift+F12',
  137: 'Control+F11', 138: 'Control+F12', 139: 'Alt+F11', 140: 'Alt+F12' };

// How a key of the case table is typed: { press } or { glyph }, and whether the page's key
// word must equal the case's whole word or only its character (a control code typed by Ctrl
// has its key's scan code, where the case's Code-n has none).
export function Keystroke(key) {
  const name = key.name;
  if (name in NAMED_PRESSES) return { press: NAMED_PRESSES[name], whole: true };
  if (/^[0-9a-zA-Z]$/.test(name)) return { press: name, whole: true };
  if (/^F([1-9]|1[0-2])$/.test(name)) return { press: name, whole: true };
  let match = /^Ctrl-([A-Z])$/.exec(name);
  if (match) return { press: `Control+${match[1].toLowerCase()}`, whole: true };
  match = /^Alt-([A-Z])$/.exec(name);
  if (match) return { press: `Alt+${match[1].toLowerCase()}`, whole: true };
  match = /^Code-(\d+)$/.exec(name);
  if (match) {
    const code = Number(match[1]);
    // An ASCII character typed has its key's scan code; Code-n has none.
    if (code >= 32) return { glyph: key.glyph, whole: code >= 0x7F };
    if (code in CONTROL_PRESSES) return { press: CONTROL_PRESSES[code], whole: false };
    return { press: `Control+${String.fromCharCode(96 + code)}`, whole: false };
  }
  match = /^Scan-(\d+)$/.exec(name);
  if (match) {
    const scan = Number(match[1]);
    if (scan in F11_SCANS) return { press: F11_SCANS[scan], whole: true };
    for (const [first, modifier] of FUNCTION_SCANS) {
      if (scan >= first && scan < first + 10) {
        return { press: `${modifier}F${scan - first + 1}`, whole: true };
      }
    }
  }
  throw new Error(`no key of a browser types ${name}`);
}

// A USERS.DAT of `bytes` in a folder of its own, last changed at `stampSeconds`.
export function ProfileOnDisk(session, bytes, stampSeconds, name = 'USERS.DAT') {
  const folder = mkdtempSync(join(session.scratch, 'profile-'));
  const path = join(folder, name);
  writeFileSync(path, Buffer.from(bytes));
  utimesSync(path, stampSeconds, stampSeconds);
  return path;
}

// Chooses a USERS.DAT of `bytes` (last changed at `stampSeconds`, named `name`) through the
// page's file input; the number of the run it starts (once asked, when its name is not
// USERS.DAT).
export async function ChooseProfile(session, page, bytes,
    { stampSeconds = 784042930, name = 'USERS.DAT' } = {}) {
  const run = (await page.evaluate(() => window.bmedit.runs())) + 1;
  await page.locator('#file-input').setInputFiles(ProfileOnDisk(session, bytes, stampSeconds, name));
  return run;
}

// Builds the case's game directory in the page's origin-private file system, as the case
// table's profile kinds describe it, and leaves its handle in window.gameFolder and the
// profile's in window.gameProfile.
export async function GameFolderInPage(page, profile) {
  await page.evaluate(async ({ kind, bytes }) => {
    const root = await navigator.storage.getDirectory();
    for await (const name of root.keys()) await root.removeEntry(name, { recursive: true });
    const game = await root.getDirectoryHandle('game', { create: true });
    const write = async (directory, name, data) => {
      const file = await directory.getFileHandle(name, { create: true });
      const writable = await file.createWritable();
      await writable.write(new Uint8Array(data));
      await writable.close();
      return file;
    };
    window.gameFolder = game;
    window.gameProfile = null;
    if (kind === 'no-userdata') return;
    if (kind === 'userdata-file') {
      await write(game, 'userdata', new Array(66).fill(0));
      return;
    }
    const userdata = await game.getDirectoryHandle('userdata', { create: true });
    if (kind === 'directory') await userdata.getDirectoryHandle('users.dat', { create: true });
    if (kind === 'file') window.gameProfile = await write(userdata, 'users.dat', bytes);
  }, { kind: profile.kind, bytes: profile.bytes });
}

// The bytes of userdata/users.dat in the page's origin-private file system.
export async function ProfileInPage(page) {
  return page.evaluate(async () => {
    const file = await window.gameProfile.getFile();
    return Array.from(new Uint8Array(await file.arrayBuffer()));
  });
}

export function FromHex(hex) {
  const bytes = [];
  for (let i = 0; i < hex.length; i += 2) bytes.push(parseInt(hex.slice(i, i + 2), 16));
  return bytes;
}

// A byte string for messages: printable ASCII as it is, every other byte as \xNN.
export function Printable(bytes) {
  return bytes.map((byte) => (byte >= 0x20 && byte < 0x7F && byte !== 0x5C ?
    String.fromCharCode(byte) : `\\x${byte.toString(16).padStart(2, '0')}`)).join('');
}
