// The page with a real screen reader: Orca, in its default (browse) mode, beside Chromium on
// an Xvfb display of its own, with speech off; what Orca presents is read from its braille
// lines in its debug output. The keys of the case table's cases that a keyboard types are
// typed as a player would, as X key presses that pass through Orca first, and the file saved
// is the simulated PC's; and, on request, the eight settings are read in Orca's browse mode.
// Run under dbus-run-session (ctest does), which gives Orca and Chromium their accessibility
// bus.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { ExportCases, ProfileOnDisk, FromHex, WEB_DIR, CHROMIUM } from './browser.mjs';
import { Serve } from '../../tools/static-server.mjs';

const table = ExportCases();
const USUAL = FromHex(table.usualProfile);
const WAIT_MS = 20000;
// The keys of the case table as X names them; a case with any other key is left to the
// other suites. Not Ins: Insert is Orca's own modifier key, which Orca never passes on.
const X_KEYS = { Up: 'Up', Down: 'Down', Left: 'Left', Right: 'Right', Home: 'Home', End: 'End',
  PgUp: 'Prior', PgDn: 'Next', Del: 'Delete', Backspace: 'BackSpace', Tab: 'Tab',
  Enter: 'Return', Esc: 'Escape', 'Ctrl-C': 'ctrl+c' };
const XKeyOf = (name) => X_KEYS[name] || (/^[0-9]$/.test(name) ? name : null);

const Sleep = (ms) => new Promise((resolve) => { setTimeout(resolve, ms); });
const children = [];
let folder;
let environment;
let server;
let browser;
let page;
let orcaLog;

function Start(command, args, output = 'ignore') {
  const child = spawn(command, args, { env: environment, stdio: ['ignore', output, 'ignore'] });
  children.push(child);
  return child;
}

// Polls `ready` until it gives something, or fails saying what was awaited.
async function Until(what, ready) {
  const deadline = Date.now() + WAIT_MS;
  for (;;) {
    const value = await ready();
    if (value) return value;
    if (Date.now() > deadline) {
      throw new Error(`waited in vain for ${what}; Orca's last braille lines: ` +
        JSON.stringify(BrailleLines().slice(-8)));
    }
    await Sleep(50);
  }
}

const OrcaLog = () => {
  try {
    return readFileSync(orcaLog, 'utf8');
  } catch {
    return '';
  }
};
// What Orca has shown on its braille display so far, line by line.
const BrailleLines = () => OrcaLog().split('\n')
  .map((line) => /BRAILLE LINE: {2}'(.*)'$/.exec(line)).filter(Boolean).map((match) => match[1]);
const FocusModes = () => (OrcaLog().match(/Using focus mode because \[entry/g) || []).length;

function XKey(key) {
  execFileSync('xdotool', ['key', '--clearmodifiers', key], { env: environment });
}

// Orca's own command: its modifier, Insert, with the key.
const OrcaKey = (key) => XKey(`Insert+${key}`);

// Starts a run of `bytes` through the page's input, and waits until Orca has taken the
// editor's entry into its focus mode, as a player hears it before typing.
async function StartRun(bytes) {
  const focusModes = FocusModes();
  const run = (await page.evaluate(() => window.bmedit.runs())) + 1;
  await page.locator('#file-input').setInputFiles(ProfileOnDisk({ scratch: folder }, bytes,
    784042930));
  await page.evaluate((number) => window.bmedit.whenIdle(number), run);
  await Until('Orca in focus mode on the editor', () => FocusModes() > focusModes);
}

// Types the X key, then waits until the page has taken one more key (or the run has ended).
async function Type(key) {
  const before = await page.evaluate(() => window.bmedit.snapshot().keysTaken.length);
  XKey(key);
  await Until(`the editor to take ${key}`, () => page.evaluate((count) => {
    const seen = window.bmedit.snapshot();
    return seen.ended || seen.keysTaken.length > count;
  }, before));
  await page.evaluate(() => window.bmedit.whenIdle());
}

// Xvfb, the accessibility bus, Orca and Chromium with the page, fresh for each test: Orca
// keeps its modes and its place from one to the next.
async function Open() {
  children.length = 0;
  folder = mkdtempSync(join(tmpdir(), 'bmedit-orca-'));
  orcaLog = join(folder, 'orca.out');
  environment = { ...process.env, HOME: folder, XDG_CONFIG_HOME: join(folder, 'config'),
    XDG_DATA_HOME: join(folder, 'data'), XDG_RUNTIME_DIR: join(folder, 'run'),
    GTK_MODULES: 'gail:atk-bridge', NO_AT_BRIDGE: '0' };
  for (const name of ['config', 'data', 'run']) mkdirSync(join(folder, name), { mode: 0o700 });
  // Xvfb takes the first free display and writes its number.
  const display = Start('Xvfb', ['-displayfd', '1', '-screen', '0', '1280x900x24',
    '-nolisten', 'tcp'], 'pipe');
  environment.DISPLAY = await new Promise((resolve, reject) => {
    let number = '';
    display.stdout.on('data', (data) => {
      number += data;
      if (number.includes('\n')) resolve(`:${number.trim()}`);
    });
    display.on('exit', () => reject(new Error('Xvfb ended')));
  });
  Start(process.env.BMEDIT_ATSPI_LAUNCHER || '/usr/libexec/at-spi-bus-launcher',
    ['--launch-immediately']);
  await Sleep(500);
  Start('orca', ['--replace', '-d', 'speech', '--debug-file', orcaLog]);
  await Until('Orca to start', () => BrailleLines().includes('Screen reader on.'));
  const served = await Serve(WEB_DIR);
  server = served.server;
  browser = await chromium.launch({ executablePath: CHROMIUM, headless: false,
    chromiumSandbox: process.getuid() !== 0, env: environment,
    args: ['--force-renderer-accessibility', '--disable-gpu', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'] });
  const context = await browser.newContext({ viewport: null });
  page = await context.newPage();
  await page.goto(served.url);
  await page.evaluate(() => window.bmedit.ready);
  // The window has the X keyboard's focus, as the one window on the display.
  const window = execFileSync('xdotool', ['search', '--sync', '--name', 'bmedit'],
    { env: environment }).toString().trim().split('\n')[0];
  execFileSync('xdotool', ['windowfocus', '--sync', window], { env: environment });
}

async function Close() {
  if (browser) await browser.close().catch(() => {});
  if (server) server.close();
  for (const child of children.reverse()) child.kill();
  if (folder) rmSync(folder, { recursive: true, force: true });
  [browser, server, folder] = [null, null, null];
}

// Runs `body` with a fresh Orca and page.
async function WithOrca(body) {
  try {
    await Open();
    await body();
  } finally {
    await Close();
  }
}

// On request (BMEDIT_ORCA_BROWSE=1): on a busy machine Orca can hang for good in its switch to
// browse mode, waiting on Chromium, which waits on Orca for the key. The list it reads is
// checked in the accessibility tree by the page's own suite (access.test.mjs) every time.
const BROWSE = process.env.BMEDIT_ORCA_BROWSE === '1' ? {} :
  { skip: 'on request: BMEDIT_ORCA_BROWSE=1' };
test('in Orca\'s browse mode the eight settings, their values and limits, are read', BROWSE,
  () => WithOrca(async () => {
    await StartRun(USUAL);
    for (const key of ['Down', 'BackSpace', '7']) await Type(key);
    const expected = await page.locator('#settings li').allTextContents();
    assert.equal(expected.length, 8);
    assert.match(expected[1], /^Nukes: 7, from 0 to 21$/);
    // As a player would, once Orca has said what there was to say: its output at rest.
    let [length, since] = [-1, 0];
    await Until('Orca at rest', () => {
      const now = OrcaLog().length;
      if (now !== length) [length, since] = [now, Date.now()];
      return Date.now() - since > 1500;
    });
    const shown = BrailleLines().length;
    OrcaKey('a');  // browse mode
    await Until('browse mode', () => BrailleLines().slice(shown).includes('Browse mode'));
    // Orca's next heading, then a line down for each setting.
    XKey('h');
    await Until('the settings\' heading', () =>
      BrailleLines().slice(shown).includes('The settings h2'));
    for (let line = 0; line < expected.length; ++line) XKey('Down');
    await Until('the eight settings read', () => {
      const read = BrailleLines().slice(shown);
      return expected.every((item) => read.some((line) => line.includes(item)));
    });
  }));

test('with Orca in its default mode, the keys reach the editor and save what was typed',
  () => WithOrca(async () => {
    const games = table.cases.filter((game) => game.profile.kind === 'file' &&
      !game.profile.readOnly && !game.dosRows && game.keys.length > 0 &&
      game.keys.every((key) => XKeyOf(key.name)));
    assert.ok(games.length >= 10, `${games.length} cases`);
    for (const game of games) {
      if (await page.locator('#again').isVisible()) await page.locator('#again').click();
      await StartRun(FromHex(game.profile.bytes));
      let seen;
      for (const key of game.keys) {
        await Type(XKeyOf(key.name));
        seen = await page.evaluate(() => window.bmedit.snapshot());
        if (seen.ended) break;
      }
      const simulated = game.checkpoints.at(-1).simulated;
      assert.deepEqual(seen.keysTaken, game.keys.slice(0, seen.keysTaken.length)
        .map((key) => key.word), `${game.name}: every key reached the editor`);
      assert.equal(seen.exitStatus, simulated.exit, `${game.name}: the exit status`);
      const written = simulated.profile && simulated.profile !== game.profile.bytes;
      assert.deepEqual(seen.written, written ? FromHex(simulated.profile) : null,
        `${game.name}: the file saved`);
    }
  }));
