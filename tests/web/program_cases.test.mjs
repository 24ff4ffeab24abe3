// The whole-program case table in the page: each case's file chosen (as a download-mode file
// and, opened in place, through a handle of the origin-private file system), its keys typed,
// the display memory and the canvas read back at every moment, the file that comes back
// compared with the case, and everything compared with the same case on the simulated PC.
//
// What a browser cannot show, and the runner therefore skips: the file's own date after a
// run that wrote it (a browser cannot set it; the page keeps it in the .zip, which the page
// suite checks). A read-only profile is a file whose read-write permission was refused.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { ExportCases, OpenSession, PagePool, Settle, PressKey, Keystroke, ProfileOnDisk, GameFolderInPage,
  ProfileInPage, FromHex, Printable } from './browser.mjs';

const table = ExportCases();
// BMEDIT_CASE=<name> runs that case of the table alone.
const ONLY = process.env.BMEDIT_CASE || '';
const cases = ONLY ? table.cases.filter((game) => game.name === ONLY) : table.cases;
const CONCURRENT_CASES = 4;
let session;
let pages;
before(async () => {
  session = await OpenSession();
  pages = PagePool(session, CONCURRENT_CASES);
});
after(async () => {
  if (pages) await pages.Close();
  if (session) await session.Close();
});

function RowText(screen, row) {
  return screen.slice(row * 160, row * 160 + 160).filter((_, i) => i % 2 === 0)
    .map((code) => (code === 0 ? 0x20 : code));
}

function TrimEnd(bytes) {
  const trimmed = bytes.slice();
  while (trimmed.length > 0 && (trimmed.at(-1) === 0x20 || trimmed.at(-1) === 0)) trimmed.pop();
  return trimmed;
}

function Where(game, check) {
  return `${table.file}:${check.line} (case ${game.name})`;
}

// The case table's screen checks, as the other runners make them (tests/support/case_checks).
function CheckScreen(game, check, seen) {
  const text = FromHex(check.text);
  const where = Where(game, check);
  switch (check.kind) {
    case 'row':
      assert.equal(Printable(TrimEnd(RowText(seen.display, check.row))), Printable(TrimEnd(text)),
        `${where}: row ${check.row}`);
      return true;
    case 'text':
      assert.equal(Printable(RowText(seen.display, check.row).slice(check.column,
        check.column + text.length)), Printable(text), `${where}: row ${check.row} from ` +
        `column ${check.column}`);
      return true;
    case 'attr':
      for (let column = check.column; column <= check.lastColumn; ++column) {
        assert.equal(seen.display[(check.row * 80 + column) * 2 + 1], check.attribute,
          `${where}: attribute at row ${check.row}, column ${column}`);
      }
      return true;
    case 'cursor':
      assert.deepEqual([seen.cursor.row, seen.cursor.column], [check.first, check.second],
        `${where}: cursor`);
      return true;
    case 'shape':
      assert.deepEqual([seen.cursor.start, seen.cursor.end], [check.first, check.second],
        `${where}: cursor shape`);
      return true;
    default:
      return false;
  }
}

// The checks that need the run's outcome: exit, bytes, stamp and stdout; beeps and tones.
function CheckOutcome(game, check, seen, returned) {
  const where = Where(game, check);
  switch (check.kind) {
    case 'beeps':
      assert.equal(seen.tones.filter(([, hz]) => hz === 400).length, check.count,
        `${where}: beeps`);
      break;
    case 'tones':
      assert.deepEqual(seen.tones, check.tones, `${where}: tone log`);
      break;
    case 'exit':
      assert.equal(seen.exitStatus, check.count, `${where}: exit status`);
      break;
    case 'bytes':
      assert.deepEqual(returned.bytes, FromHex(check.bytes), `${where}: the file that comes back`);
      break;
    case 'stamp':
      // A written file's own date cannot be kept; the page keeps the one it had for the .zip.
      if (seen.written) {
        assert.equal(seen.writtenStampMs, returned.stampMs, `${where}: the stamp kept`);
      }
      break;
    case 'backup':
      // The page keeps its own backup, of the file as it was chosen, when it writes in place;
      // its files' suite (page_files.test.mjs) tests it.
      break;
    case 'stdout':
      assert.equal(Printable(seen.output), Printable(FromHex(check.text)),
        `${where}: standard output`);
      break;
    default:
      assert.fail(`${where}: unknown check ${check.kind}`);
  }
}

// The canvas shows exactly the display memory and the BIOS cursor.
function CheckCanvas(game, seen, moment) {
  assert.deepEqual(seen.cells, seen.display, `case ${game.name}, ${moment}: the canvas's cells`);
  assert.deepEqual(seen.drawnCursor, seen.cursor, `case ${game.name}, ${moment}: the cursor drawn`);
}

function ScreenDifferences(page, simulated) {
  const lines = [];
  for (let row = 0; row < 25; ++row) {
    const a = page.slice(row * 160, row * 160 + 160);
    const b = simulated.slice(row * 160, row * 160 + 160);
    if (a.every((byte, i) => byte === b[i])) continue;
    lines.push(`row ${row}\n  page:      ${Printable(RowText(page, row))}\n` +
      `  simulated: ${Printable(RowText(simulated, row))}`);
    const attributes = [];
    for (let column = 0; column < 80; ++column) {
      if (a[column * 2 + 1] !== b[column * 2 + 1]) {
        attributes.push(`${column}:${a[column * 2 + 1]}/${b[column * 2 + 1]}`);
      }
    }
    if (attributes.length > 0) lines.push(`  attributes: ${attributes.join(' ')}`);
  }
  return lines.join('\n');
}

// The page at this moment is the simulated PC at the same moment: display, cursor, tones
// and, at the end, status, output and file.
function CompareWithSimulated(game, checkpoint, seen, returned) {
  const simulated = checkpoint.simulated;
  const moment = `${checkpoint.moment} after ${checkpoint.keys} keys`;
  assert.equal(simulated.crashed, false, `case ${game.name}: the simulated PC crashed`);
  assert.equal(ScreenDifferences(seen.display, FromHex(simulated.screen)), '',
    `case ${game.name}, ${moment}: the display differs from the simulated PC's`);
  assert.deepEqual([seen.cursor.row, seen.cursor.column, seen.cursor.start, seen.cursor.end],
    simulated.cursor, `case ${game.name}, ${moment}: the cursor differs`);
  assert.deepEqual(seen.tones, simulated.tones, `case ${game.name}, ${moment}: the tone log`);
  if (checkpoint.moment !== 'ended') return;
  assert.equal(seen.exitStatus, simulated.exit, `case ${game.name}: exit status`);
  assert.equal(Printable(seen.output), Printable(FromHex(simulated.stdout)),
    `case ${game.name}: standard output`);
  if (simulated.profile !== null) {
    assert.deepEqual(returned.bytes, FromHex(simulated.profile), `case ${game.name}: the file`);
  }
}

// Opens the case's game directory the way `mode` says; the run goes on in the page.
async function StartCase(opened, game, mode) {
  const { page } = opened;
  const profile = { kind: game.profile.kind, bytes: FromHex(game.profile.bytes) };
  const start = { rows: game.dosRows ? game.dosRows.map((row) =>
    String.fromCharCode(...FromHex(row))) : null, cursor: game.dosCursor };
  await page.evaluate((setup) => { window.bmedit.startingScreen = setup; }, start);
  if (mode === 'download') {
    const path = ProfileOnDisk(session, profile.bytes, game.profile.stampSeconds);
    await page.locator('#file-input').setInputFiles(path);
    return;
  }
  await GameFolderInPage(page, profile);
  if (profile.kind === 'file') {
    opened.originalStampMs = await page.evaluate(async () =>
      (await window.gameProfile.getFile()).lastModified);
  }
  await page.evaluate(({ readOnly }) => {
    let handle = window.gameFolder;
    if (readOnly) {
      const profileHandle = window.gameProfile;
      // The user refuses to let the page write: the file is read-only to the program.
      handle = { kind: 'file', name: profileHandle.name, getFile: () => profileHandle.getFile(),
        requestPermission: async () => 'denied', queryPermission: async () => 'denied' };
    }
    window.bmedit.openHandle(handle);
  }, { readOnly: game.profile.readOnly });
}

// The file as it comes back, { bytes, stampMs }: the in-place file, or the download offered
// (the chosen file when none is), with the date the page keeps for it.
async function ReturnedFile(opened, game, mode, seen) {
  if (mode === 'in-place') {
    if (game.profile.kind !== 'file') return null;
    return { bytes: await ProfileInPage(opened.page), stampMs: opened.originalStampMs };
  }
  const stampMs = game.profile.stampSeconds * 1000;
  if (!(await opened.page.locator('#download').isVisible())) {
    return { bytes: FromHex(game.profile.bytes), stampMs };
  }
  const [download] = await Promise.all([opened.page.waitForEvent('download'),
    opened.page.locator('#download').click()]);
  assert.equal(download.suggestedFilename(), 'USERS.DAT', 'the download keeps the file name');
  const chunks = [];
  for await (const chunk of await download.createReadStream()) chunks.push(chunk);
  assert.ok(seen.written, 'a download is offered only for a written file');
  return { bytes: Array.from(Buffer.concat(chunks)), stampMs };
}

async function RunCase(game, mode) {
  const opened = await pages.Take();
  let fine = false;
  try {
    const run = (await opened.page.evaluate(() => window.bmedit.runs())) + 1;
    await StartCase(opened, game, mode);
    await Settle(opened.page, run);
    let typed = 0;
    let ended = false;
    for (const checkpoint of game.checkpoints) {
      const moment = `${checkpoint.moment} after ${checkpoint.keys} keys`;
      for (; typed < checkpoint.keys && !ended; ++typed) {
        await PressKey(opened.page, Keystroke(game.keys[typed]));
        ended = (await opened.page.evaluate(() => window.bmedit.snapshot().ended));
      }
      const seen = await Settle(opened.page);
      CheckCanvas(game, seen, moment);
      // Keys after the break key are never read: the program has ended by then.
      const taken = seen.keysTaken;
      const typedKeys = game.keys.slice(0, taken.length);
      typedKeys.forEach((key, i) => {
        const expected = key.break ? -1 : key.word;
        const mask = Keystroke(key).whole ? 0xFFFF : 0xFF;
        assert.equal(taken[i] & mask, expected & mask, `case ${game.name}: key ${i + 1} ` +
          `(${key.name}) arrived as ${taken[i].toString(16)}`);
      });
      if (checkpoint.moment === 'waiting') {
        assert.equal(seen.ended, false, `case ${game.name}, ${moment}: the program ended`);
        assert.equal(taken.length, checkpoint.keys, `case ${game.name}, ${moment}: keys taken`);
      } else {
        assert.equal(seen.ended, true, `case ${game.name}: the program did not end`);
        assert.equal(seen.failure, null, `case ${game.name}: the module failed`);
      }
      let returned = null;
      if (checkpoint.moment === 'ended') returned = await ReturnedFile(opened, game, mode, seen);
      for (const check of checkpoint.checks) {
        if (!CheckScreen(game, check, seen)) CheckOutcome(game, check, seen, returned);
      }
      CompareWithSimulated(game, checkpoint, seen, returned);
    }
    assert.deepEqual(opened.problems, [], `case ${game.name}: console errors or requests`);
    fine = true;
  } finally {
    if (fine) pages.Give(opened);
    else await pages.Discard(opened);
  }
}

// Most of a case's time is the program's own waits (beeps) and the page's loading, so a few
// run side by side, each in a browser context of its own.
describe('the case table in the page', { concurrency: CONCURRENT_CASES }, () => {
  if (cases.length === 0) {
    test(`BMEDIT_CASE=${ONLY} names a case`, () => assert.fail(`no case ${ONLY} in ${table.file}`));
  }
  for (const game of cases) {
    const label = `${game.name}${game.about ? ` (${game.about})` : ''}`;
    const fileCase = game.profile.kind === 'file' && !game.profile.readOnly;
    if (fileCase) test(`${label}, download`, () => RunCase(game, 'download'));
    test(`${label}, in place`, () => RunCase(game, 'in-place'));
  }
});
