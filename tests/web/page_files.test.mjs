// The page's files, in headless Chromium: the backup beside a file edited in place is the file
// before the visit's first save; a file that another program changed since the page read it
// is not written; a .zip given to the page (its own, one of the userdata folder or of the
// game's folder, made by zip) is read for its USERS.DAT and one comes back, a zip without one
// or a damaged one is refused; the userdata folder chosen is taken; the put-back text.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, statSync, utimesSync, writeFileSync }
  from 'node:fs';
import { join } from 'node:path';
import { ExportCases, OpenSession, Row, WithFreshPage, Settle, ProfileOnDisk, GameFolderInPage,
  ProfileInPage, FromHex } from './browser.mjs';

const EXPORTED = ExportCases();
const USUAL = FromHex(EXPORTED.usualProfile);
const [MISSION] = EXPORTED.settings;  // [offset, bias]
const STAMP_SECONDS = 784042930;  // 1994-11-05 13:42:10 UTC, an even second as DOS keeps them
const NEW_YORK = 'America/New_York';
const CHANGED_WORDS = 'Another program changed the file while it was open, nothing was ' +
  'written, start again to edit what it holds now.';
const NOT_WRITTEN = '"userdata\\users.dat" can\'t be written to disk...';

let session;
before(async () => { session = await OpenSession(); });
after(async () => { if (session) await session.Close(); });

const WithPage = (body, options = {}) => WithFreshPage(session, body, options);

// The usual file with Mission at `mission` and the bytes that a save forces.
function SavedWithMission(mission) {
  const saved = USUAL.slice();
  for (const [offset, value] of EXPORTED.forced) saved[offset] = value;
  saved[MISSION[0]] = mission - MISSION[1];
  return saved;
}

// Types a new Mission and saves; the run's last snapshot.
async function SaveMission(page, mission) {
  for (const key of ['Backspace', 'Backspace', ...String(mission), 'Escape']) {
    await page.keyboard.press(key);
  }
  return Settle(page);
}

async function Download(page, selector) {
  const [download] = await Promise.all([page.waitForEvent('download'),
    page.locator(selector).click()]);
  const path = join(mkdtempSync(join(session.scratch, 'download-')), download.suggestedFilename());
  await download.saveAs(path);
  return { name: download.suggestedFilename(), path, bytes: Array.from(readFileSync(path)) };
}

// Gives the file at `path` to the page's file input; the number of the run it would start.
async function Give(page, path) {
  const run = (await page.evaluate(() => window.bmedit.runs())) + 1;
  await page.locator('#file-input').setInputFiles(path);
  return run;
}

// The bytes of a file of the game folder in the origin-private file system, or null.
const InGame = (page, ...names) => page.evaluate(async (path) => {
  let entry = await (await navigator.storage.getDirectory()).getDirectoryHandle('game');
  try {
    for (const name of path.slice(0, -1)) entry = await entry.getDirectoryHandle(name);
    const file = await (await entry.getFileHandle(path[path.length - 1])).getFile();
    return Array.from(new Uint8Array(await file.arrayBuffer()));
  } catch (error) {
    return null;
  }
}, names);

// Opens the game folder (or, with `profileAlone`, its users.dat) through a handle of its own,
// as a second choice in the same visit would.
async function OpenGame(page, profileAlone = false) {
  const run = (await page.evaluate(() => window.bmedit.runs())) + 1;
  await page.evaluate((alone) => {
    (async () => {
      const game = await (await navigator.storage.getDirectory()).getDirectoryHandle('game');
      const profile = await (await game.getDirectoryHandle('userdata')).getFileHandle('users.dat');
      window.bmedit.openHandle(alone ? profile : game);
    })();
  }, profileAlone);
  return Settle(page, run);
}

test('saves in place keep the backup of the file before the visit\'s first save', () =>
  WithPage(async (page) => {
    await GameFolderInPage(page, { kind: 'file', bytes: USUAL });
    // A backup left by an earlier visit is the file as it was then, not before this visit.
    await page.evaluate(async () => {
      const userdata = await window.gameFolder.getDirectoryHandle('userdata');
      const writable = await (await userdata.getFileHandle('USERS.DAT.BAK', { create: true }))
        .createWritable();
      await writable.write(new Uint8Array([1, 2, 3]));
      await writable.close();
    });
    for (const mission of [9, 7]) {
      if (mission !== 9) await page.locator('#again').click();
      await OpenGame(page);
      const seen = await SaveMission(page, mission);
      assert.equal(Row(seen, 1), 'SaveGame successfully updated, enjoy!');
      assert.deepEqual(await InGame(page, 'userdata', 'users.dat'), SavedWithMission(mission));
      assert.deepEqual(await InGame(page, 'userdata', 'USERS.DAT.BAK'), USUAL,
        `after the save of Mission ${mission}, the backup is the file before the first save`);
      assert.equal(await page.locator('#outcome').textContent(), 'users.dat was written back ' +
        'in place. The file as it was before your first save on this page is kept beside it as ' +
        'USERS.DAT.BAK.');
    }
    // The file alone, opened afterwards: the original offered is the same.
    await page.locator('#again').click();
    await OpenGame(page, true);
    await SaveMission(page, 5);
    assert.deepEqual((await Download(page, '#download-original')).bytes, USUAL);
  }));

// What another program does to userdata/users.dat between the open and Esc.
const OTHER_PROGRAMS = [
  { name: 'rewrites a byte, the size kept', refused: true, change: 'flip' },
  { name: 'appends a byte', refused: true, change: 'grow' },
  { name: 'truncates it', refused: true, change: 'truncate' },
  { name: 'removes it', refused: true, change: 'remove' },
  { name: 'puts a folder in its place', refused: true, change: 'folder' },
  { name: 'rewrites the same bytes (only its time moves)', refused: false, change: 'same' },
];

for (const other of OTHER_PROGRAMS) {
  for (const profileAlone of [false, true]) {
    const opened = profileAlone ? 'the file alone' : 'the game folder';
    test(`in place, ${opened}: another program ${other.name}: ` +
      (other.refused ? 'nothing is written' : 'saved'), () => WithPage(async (page) => {
      await GameFolderInPage(page, { kind: 'file', bytes: USUAL });
      await OpenGame(page, profileAlone);
      await page.keyboard.press('Backspace');
      await page.keyboard.press('9');
      const before = await page.evaluate(async (change) => {
        const userdata = await window.gameFolder.getDirectoryHandle('userdata');
        const bytes = new Uint8Array(await (await window.gameProfile.getFile()).arrayBuffer());
        const lastModified = (await window.gameProfile.getFile()).lastModified;
        await new Promise((resolve) => { setTimeout(resolve, 20); });
        if (change === 'remove' || change === 'folder') {
          await userdata.removeEntry('users.dat');
          if (change === 'folder') await userdata.getDirectoryHandle('users.dat', { create: true });
          return lastModified;
        }
        const written = { flip: () => { bytes[0] ^= 1; return bytes; },
          grow: () => [...bytes, 0], truncate: () => bytes.slice(0, 10),
          same: () => bytes }[change]();
        const writable = await window.gameProfile.createWritable();
        await writable.write(new Uint8Array(written));
        await writable.close();
        return lastModified;
      }, other.change);
      const now = await InGame(page, 'userdata', 'users.dat');
      const seen = await SaveMission(page, 9);
      const outcome = await page.locator('#outcome').textContent();
      if (!other.refused) {
        assert.notEqual(await page.evaluate(async () => (await window.gameProfile.getFile())
          .lastModified), before, 'the other program moved the time');
        assert.equal(Row(seen, 1), 'SaveGame successfully updated, enjoy!');
        assert.deepEqual(await ProfileInPage(page), SavedWithMission(9));
        return;
      }
      assert.equal(Row(seen, 1), NOT_WRITTEN);
      assert.equal(seen.exitStatus, 0);
      assert.equal(outcome, CHANGED_WORDS);
      assert.deepEqual(await InGame(page, 'userdata', 'users.dat'), now,
        'the file as the other program left it');
      assert.equal(await InGame(page, 'userdata', 'USERS.DAT.BAK'), null, 'no backup written');
      for (const offer of ['#download', '#download-zip', '#download-original']) {
        assert.equal(await page.locator(offer).isVisible(), false, `${offer}: nothing offered`);
      }
    }));
  }
}

test('the put-back text says to name the download USERS.DAT, whatever it was called', () =>
  WithPage(async (page) => {
    const run = await Give(page, ProfileOnDisk(session, USUAL, STAMP_SECONDS, 'users (1).dat'));
    await page.getByRole('button', { name: 'Edit it anyway' }).click();
    await Settle(page, run);
    await SaveMission(page, 9);
    const text = await page.locator('#put-back').textContent();
    assert.match(text, /copy the download into the game's userdata folder and name it USERS\.DAT/);
    assert.ok(!text.includes('users (1).dat'), text);
    assert.equal((await Download(page, '#download')).name, 'users (1).dat');
  }));

// Archives made by zip (Info-ZIP, deflated, with its extra fields) in New York time, as a
// player's would be: the game's folder with the save, the save deeper in a copy, and others.
function ZipOf(folder, archive, paths, options = []) {
  const made = spawnSync('zip', ['-q', '-r', ...options, archive, ...paths],
    { cwd: folder, encoding: 'utf8', env: { ...process.env, TZ: NEW_YORK } });
  assert.equal(made.status, 0, made.stderr);
  return join(folder, archive);
}

function GameOnDisk() {
  const folder = mkdtempSync(join(session.scratch, 'game-'));
  const files = { 'BLASTMOOR/BLASTM.EXE': Buffer.alloc(4000, 'MZ'),
    'BLASTMOOR/old/userdata/USERS.DAT': Buffer.alloc(USUAL.length, 7),
    'BLASTMOOR/userdata/USERS.DAT': Buffer.from(USUAL),
    'BLASTMOOR/userdata/OTHER.DAT': Buffer.alloc(300, 1), 'README.TXT': Buffer.from('read me') };
  for (const [path, bytes] of Object.entries(files)) {
    mkdirSync(join(folder, path, '..'), { recursive: true });
    writeFileSync(join(folder, path), bytes);
    utimesSync(join(folder, path), STAMP_SECONDS, STAMP_SECONDS);
  }
  return folder;
}

// Unpacks `zip` and gives the bytes and the time of its one file at `path`.
function Unpacked(zip, path) {
  const listed = spawnSync('zipinfo', ['-1', zip], { encoding: 'utf8' });
  assert.deepEqual(listed.stdout.trim().split('\n'), [path], 'the .zip holds the file alone');
  const folder = mkdtempSync(join(session.scratch, 'unzip-'));
  const unzip = spawnSync('unzip', ['-q', zip, '-d', folder], { encoding: 'utf8' });
  assert.equal(unzip.status, 0, unzip.stderr);
  const file = join(folder, path);
  return { bytes: Array.from(readFileSync(file)), seconds: statSync(file).mtimeMs / 1000 };
}

test('a .zip of the game\'s folder or of the userdata folder is edited; a .zip comes back', () =>
  WithPage(async (page) => {
    const game = GameOnDisk();
    const archives = [
      [ZipOf(game, 'game.zip', ['BLASTMOOR', 'README.TXT']), 'BLASTMOOR/userdata/USERS.DAT'],
      [ZipOf(join(game, 'BLASTMOOR'), 'saves.zip', ['userdata']), 'userdata/USERS.DAT'],
    ];
    for (const [archive, path] of archives) {
      if (await page.locator('#again').isVisible()) await page.locator('#again').click();
      const name = archive.split('/').pop();
      await Settle(page, await Give(page, archive));
      assert.equal(await page.locator('#file-name').textContent(),
        `Editing USERS.DAT from ${name}`);
      const seen = await SaveMission(page, 9);
      assert.equal(Row(seen, 1), 'SaveGame successfully updated, enjoy!');
      assert.equal(seen.writtenStampMs, STAMP_SECONDS * 1000, 'the date as the zip kept it');
      const file = await Download(page, '#download');
      assert.equal(file.name, 'USERS.DAT');
      assert.deepEqual(file.bytes, SavedWithMission(9));
      const zip = await Download(page, '#download-zip');
      assert.equal(zip.name, name);
      assert.deepEqual(Unpacked(zip.path, path), { bytes: SavedWithMission(9),
        seconds: STAMP_SECONDS });
      assert.match(await page.locator('#put-back').textContent(),
        new RegExp(`The \\.zip holds it as ${path}, as ${name} did\\.`));
    }
  }, { timezoneId: NEW_YORK }));

test('the page\'s own .zip given back is edited, also through a handle', () =>
  WithPage(async (page) => {
    await Settle(page, await Give(page, ProfileOnDisk(session, USUAL, STAMP_SECONDS)));
    await SaveMission(page, 9);
    const own = await Download(page, '#download-zip');
    await page.locator('#again').click();
    await Settle(page, await Give(page, own.path));
    assert.equal(await page.locator('#file-name').textContent(),
      'Editing USERS.DAT from USERS.DAT.zip');
    await SaveMission(page, 7);
    assert.deepEqual(Unpacked((await Download(page, '#download-zip')).path, 'USERS.DAT'),
      { bytes: SavedWithMission(7), seconds: STAMP_SECONDS });

    // A handle (a file chosen or dropped where the browser gives one) to a .zip: no write
    // permission is asked for, and the zip is not written in place.
    await page.locator('#again').click();
    await page.evaluate(async (bytes) => {
      const root = await navigator.storage.getDirectory();
      const handle = await root.getFileHandle('saved game.zip', { create: true });
      const writable = await handle.createWritable();
      await writable.write(new Uint8Array(bytes));
      await writable.close();
      handle.requestPermission = async () => {
        window.askedPermission = true;
        return 'granted';
      };
      window.bmedit.openHandle(handle);
    }, own.bytes);
    await Settle(page, 3);
    await SaveMission(page, 5);
    assert.deepEqual((await Download(page, '#download')).bytes, SavedWithMission(5));
    assert.deepEqual(await page.evaluate(async () => {
      const root = await navigator.storage.getDirectory();
      const file = await (await root.getFileHandle('saved game.zip')).getFile();
      return Array.from(new Uint8Array(await file.arrayBuffer()));
    }), own.bytes, 'the zip given is as it was');
    assert.equal(await page.evaluate(() => window.askedPermission), undefined);
  }));

test('a .zip without USERS.DAT, or one damaged, is refused in plain words', () =>
  WithPage(async (page) => {
    const game = GameOnDisk();
    const own = ZipOf(join(game, 'BLASTMOOR', 'userdata'), 'save.zip', ['USERS.DAT']);
    // A byte of the file's data flipped: the last before the central directory.
    const Damaged = (path) => {
      const copy = readFileSync(path);
      copy[copy.readUInt32LE(copy.length - 22 + 16) - 1] ^= 0xFF;
      return copy;
    };
    const stored = ZipOf(join(game, 'BLASTMOOR', 'userdata'), 'stored.zip', ['USERS.DAT'],
      ['-0']);
    const rows = [
      ['readme.zip', readFileSync(ZipOf(game, 'readme.zip', ['README.TXT'])),
        /holds no USERS\.DAT/],
      ['deeper.zip', readFileSync(ZipOf(game, 'deeper.zip', ['BLASTMOOR/old'])),
        /holds no USERS\.DAT/],
      ['cut.zip', readFileSync(own).subarray(0, 100), /cannot read/],
      ['deflated.zip', Damaged(own), /cannot read/],
      ['stored.zip', Damaged(stored), /cannot read/],
    ];
    for (const [name, bytes, words] of rows) {
      const path = join(mkdtempSync(join(session.scratch, 'zip-')), name);
      writeFileSync(path, bytes);
      await page.locator('#file-input').setInputFiles(path);
      await page.locator('#message').filter({ hasText: name }).waitFor();
      const message = await page.locator('#message').textContent();
      assert.match(message, words, name);
      assert.ok(message.startsWith(name), message);
      assert.equal(await page.locator('#frame').isVisible(), false, `${name}: nothing edited`);
    }
  }));

test('the userdata folder chosen is taken: its USERS.DAT is edited in place', () =>
  WithPage(async (page) => {
    await GameFolderInPage(page, { kind: 'file', bytes: USUAL });
    await page.evaluate(async () => {
      window.bmedit.openHandle(await window.gameFolder.getDirectoryHandle('userdata'));
    });
    await Settle(page, 1);
    assert.equal(await page.locator('#file-name').textContent(),
      'Editing users.dat in place in the folder userdata');
    const seen = await SaveMission(page, 9);
    assert.equal(Row(seen, 1), 'SaveGame successfully updated, enjoy!');
    assert.deepEqual(await ProfileInPage(page), SavedWithMission(9));
    assert.deepEqual(await InGame(page, 'userdata', 'USERS.DAT.BAK'), USUAL);
  }));
