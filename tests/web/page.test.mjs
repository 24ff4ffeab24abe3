// The page's own cases, in headless Chromium: what the case table cannot say about a browser
// page. Dropping a file, the .zip that keeps the date, the break key and Ctrl-C, a write-back
// that fails or hangs, a file too short and a folder without userdata, the keys as key words,
// the cell size, no errors and no requests but the page's own, working offline once loaded;
// and a screenshot of the page in the middle of an edit.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { ChooseProfile, ExportCases, OpenSession, OpenPage, Row, WithFreshPage, Settle,
  GameFolderInPage,
  ProfileInPage, FromHex, WorkerInCharge } from './browser.mjs';

const EXPORTED = ExportCases();
const USUAL = FromHex(EXPORTED.usualProfile);
// 1994-11-05 13:42:10 UTC: in New York (EST, UTC-5) 08:42:10, which DOS keeps as the time
// 8 << 11 | 42 << 5 | 10 / 2 and the date (1994 - 1980) << 9 | 11 << 5 | 5.
const STAMP_SECONDS = 784042930;
const NEW_YORK_DOS_TIME = (8 << 11) | (42 << 5) | 5;
const NEW_YORK_DOS_DATE = (14 << 9) | (11 << 5) | 5;
// The record: each setting's [offset, bias] in the form's order, Mission first, and the
// [offset, value] of each forced byte, which Esc on the usual file writes.
const [MISSION] = EXPORTED.settings;
const FORCED = EXPORTED.forced;

let session;
before(async () => { session = await OpenSession(); });
after(async () => { if (session) await session.Close(); });

function Saved(bytes) {
  const saved = bytes.slice();
  for (const [offset, value] of FORCED) saved[offset] = value;
  return saved;
}

// Runs `body` on a fresh page of the session, then expects no console error and no foreign
// request.
const WithPage = (body, options = {}) => WithFreshPage(session, body, options);

async function ChooseFile(page, bytes, stampSeconds = STAMP_SECONDS) {
  return Settle(page, await ChooseProfile(session, page, bytes, { stampSeconds }));
}

async function Press(page, ...keys) {
  for (const key of keys) await page.keyboard.press(key);
  return Settle(page);
}

async function Download(page, selector) {
  const [download] = await Promise.all([page.waitForEvent('download'),
    page.locator(selector).click()]);
  const folder = mkdtempSync(join(session.scratch, 'download-'));
  const path = join(folder, download.suggestedFilename());
  await download.saveAs(path);
  return { name: download.suggestedFilename(), path, bytes: Array.from(readFileSync(path)) };
}

test('a dropped file is edited and offered as a download under its own name', () =>
  WithPage(async (page) => {
    const dropped = await page.evaluateHandle((bytes) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(bytes)], 'Users.dat',
        { lastModified: 784042930000 }));
      return transfer;
    }, USUAL);
    await page.dispatchEvent('#drop-zone', 'drop', { dataTransfer: dropped });
    await Settle(page, 1);
    const ended = await Press(page, 'Backspace', '9', 'Escape');
    assert.equal(ended.ended, true);
    assert.equal(Row(ended, 1), 'SaveGame successfully updated, enjoy!');
    const download = await Download(page, '#download');
    assert.equal(download.name, 'Users.dat');
    const expected = Saved(USUAL);
    expected[MISSION[0]] = 9 - MISSION[1];  // Mission 9, stored less its bias
    assert.deepEqual(download.bytes, expected);
    assert.ok(await page.locator('#date-note').isVisible(), 'the page says the date is lost');
  }));

test('the .zip holds the edited file with its DOS date and time and the UTC timestamp', () =>
  WithPage(async (page) => {
    await ChooseFile(page, USUAL);
    await Press(page, 'Escape');
    const zip = await Download(page, '#download-zip');
    assert.equal(zip.name, 'USERS.DAT.zip');
    const bytes = Buffer.from(zip.bytes);
    assert.equal(bytes.readUInt32LE(0), 0x04034B50, 'a local file header');
    assert.equal(bytes.readUInt16LE(10), NEW_YORK_DOS_TIME, 'DOS time, local');
    assert.equal(bytes.readUInt16LE(12), NEW_YORK_DOS_DATE, 'DOS date, local');
    // unzip checks the CRC and restores the time from the extended timestamp.
    const folder = mkdtempSync(join(session.scratch, 'unzip-'));
    const unzip = spawnSync('unzip', ['-q', zip.path, '-d', folder], { encoding: 'utf8' });
    assert.equal(unzip.status, 0, unzip.stderr);
    const unpacked = join(folder, 'USERS.DAT');
    assert.deepEqual(Array.from(readFileSync(unpacked)), Saved(USUAL));
    assert.equal(statSync(unpacked).mtimeMs, STAMP_SECONDS * 1000);
    const listing = spawnSync('zipinfo', ['-T', zip.path], { encoding: 'utf8',
      env: { ...process.env, TZ: 'America/New_York' } });
    assert.match(listing.stdout, /19941105\.084210/, 'zipinfo reads the same date and time');
  }, { timezoneId: 'America/New_York' }));

test('the break key ends the run with 255, and neither it nor Ctrl-C offers a file', () =>
  WithPage(async (page) => {
    await ChooseFile(page, USUAL);
    const broken = await Press(page, 'Backspace', '7', 'Control+Pause');
    assert.equal(broken.ended, true);
    assert.equal(broken.exitStatus, 255);
    assert.equal(Row(broken, 4).slice(0, 15), 'Mission   : 7^C');
    assert.match(await page.locator('#outcome').textContent(), /break key/);
    assert.equal(await page.locator('#offer').isVisible(), false);

    await page.locator('#again').click();
    await ChooseFile(page, USUAL);
    const aborted = await Press(page, '7', 'Control+c');
    assert.equal(Row(aborted, 1), 'Changes were aborted...');
    assert.equal(aborted.written, null);
    assert.equal(await page.locator('#offer').isVisible(), false);
    assert.match(await page.locator('#outcome').textContent(), /unchanged/);
  }));

test('in place: the write goes through the handle; a refused or hung write says so', () =>
  WithPage(async (page) => {
    await GameFolderInPage(page, { kind: 'file', bytes: USUAL });
    await page.evaluate(() => { window.bmedit.openHandle(window.gameProfile); });
    await Settle(page, 1);
    const saved = await Press(page, 'Escape');
    assert.equal(Row(saved, 1), 'SaveGame successfully updated, enjoy!');
    assert.deepEqual(await ProfileInPage(page), Saved(USUAL));
    assert.equal(await page.locator('#download').isVisible(), false, 'nothing to download');
    assert.ok(await page.locator('#download-zip').isVisible(), 'the .zip keeps the date');

    // A write that fails, and one that never ends (cut short by the page's time limit).
    const failures = [
      'async () => { throw new DOMException("the disk is gone", "InvalidStateError"); }',
      'async () => new Promise(() => {})',
    ];
    for (const [index, createWritable] of failures.entries()) {
      await GameFolderInPage(page, { kind: 'file', bytes: USUAL });
      await page.evaluate((make) => {
        const real = window.gameProfile;
        window.bmedit.writeBackTimeoutMs = 500;
        const failing = { kind: 'file', name: real.name, getFile: () => real.getFile(),
          queryPermission: async () => 'granted', requestPermission: async () => 'granted',
          createWritable: (0, eval)(make) };
        window.bmedit.openHandle(failing);
      }, createWritable);
      await Settle(page, index + 2);
      const failed = await Press(page, 'Escape');
      assert.equal(Row(failed, 1), '"userdata\\users.dat" can\'t be written to disk...');
      assert.equal(failed.exitStatus, 0);
      assert.deepEqual(await ProfileInPage(page), USUAL, 'the file is as it was');
      assert.match(await page.locator('#outcome').textContent(), /could not be written back/);
      const download = await Download(page, '#download');
      assert.deepEqual(download.bytes, Saved(USUAL), 'the edits can still be downloaded');
    }
  }));

test('a file too short stops with the runtime error line; no userdata is "not found"', () =>
  WithPage(async (page) => {
    const short = await ChooseFile(page, USUAL.slice(0, 60));
    assert.equal(short.ended, true);
    assert.equal(short.exitStatus, 100);
    // At the cursor, over the title: nothing is restored after a runtime error.
    assert.match(Row(short, 0), /^Runtime error 100 at [0-9A-F]{4}:[0-9A-F]{4}\./);
    assert.match(await page.locator('#outcome').textContent(), /Runtime error 100/);
    assert.equal(await page.locator('#offer').isVisible(), false);

    await page.locator('#again').click();
    await GameFolderInPage(page, { kind: 'no-userdata', bytes: [] });
    await page.evaluate(() => { window.bmedit.openHandle(window.gameFolder); });
    const missing = await Settle(page, 2);
    assert.equal(missing.ended, true);
    assert.equal(Row(missing, 0), 'Blastmoor v1.0 - SaveGame Editor');
    assert.equal(Row(missing, 1), '"userdata\\users.dat" not found, aborting...');
  }));

test('keys arrive as the PC\'s key words; the page leaves the others to the browser', () =>
  WithPage(async (page) => {
    await ChooseFile(page, USUAL);
    const keys = [
      ['Shift+Tab', 0x0F00], ['Control+m', 0x320D], ['Alt+1', 0x7800], ['Control+Enter', 0x1C0A],
      ['Control+ArrowUp', 0x8D00], ['F12', 0x8600], ['Alt+F4', 0x6B00], ['Shift+Numpad7', 0x4737],
      ['Numpad7', 0x4700],
      ['Control+1', null], ['Meta+a', null],
    ];
    for (const [press, word] of keys) {
      const before = (await page.evaluate(() => window.bmedit.snapshot())).keysTaken.length;
      await page.keyboard.press(press);
      const taken = (await Settle(page)).keysTaken.slice(before);
      assert.deepEqual(taken, word === null ? [] : [word], press);
    }
    // A glyph that code page 437 has, and one it has only for codes below 32 (never Ctrl-C).
    const cdp = await page.context().newCDPSession(page);
    for (const [text, word] of [['é', 0x0082], ['♥', 0x353F]]) {
      const before = (await page.evaluate(() => window.bmedit.snapshot())).keysTaken.length;
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: text, text });
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: text });
      assert.deepEqual((await Settle(page)).keysTaken.slice(before), [word], text);
    }
    await cdp.detach();
  }));

test('the cells are whole pixels and grow with the window', () =>
  WithPage(async (page) => {
    await ChooseFile(page, USUAL);
    const size = () => page.evaluate(() => {
      const canvas = document.getElementById('screen');
      return [canvas.width, canvas.height];
    });
    const [smallWidth, smallHeight] = await size();
    await page.setViewportSize({ width: 1900, height: 1300 });
    await page.waitForFunction((width) => document.getElementById('screen').width > width,
      smallWidth);
    const [width, height] = await size();
    for (const [w, h] of [[smallWidth, smallHeight], [width, height]]) {
      assert.equal(w % 80, 0);
      assert.equal(h, 25 * 2 * (w / 80), 'cells twice as high as wide');
    }
    const seen = await Settle(page);
    assert.deepEqual(seen.cells, seen.display, 'all redrawn at the new size');
  }, { viewport: { width: 900, height: 700 } }));

test('once loaded the page works offline, also for the next file', () =>
  WithPage(async (page, opened) => {
    await WorkerInCharge(page);
    await opened.context.setOffline(true);
    for (let run = 0; run < 2; ++run) {
      if (run > 0) await page.locator('#again').click();
      const started = await ChooseFile(page, USUAL);
      assert.equal(Row(started, 0).trim(), 'Blastmoor v1.0 - SaveGame Editor');
      const ended = await Press(page, 'Escape');
      assert.equal(Row(ended, 1), 'SaveGame successfully updated, enjoy!');
      assert.deepEqual((await Download(page, '#download')).bytes, Saved(USUAL));
    }
  }));

test('the picture: the page in the middle of an edit', () =>
  WithPage(async (page) => {
    await ChooseFile(page, USUAL);
    await Press(page, 'ArrowDown', 'ArrowDown', 'ArrowDown', 'Backspace', 'Backspace', '1');
    // The cursor stands still for the picture, so that it is the same at every run.
    await page.evaluate(() => { window.bmedit.cursorBlinks = false; });
    await page.waitForTimeout(400);  // past the next blink, which now leaves the cursor shown
    const picture = await page.screenshot({ animations: 'disabled' });
    assert.ok(picture.length > 10000);
  }, { viewport: { width: 1100, height: 720 } }));
