// The page for every player, in headless Chromium: a phone with touch only (the on-screen
// keys, a soft keyboard's digits, the layout at either orientation), a screen reader (the
// accessibility tree), the wrong file and one too short, the backup beside a file edited in
// place, and the page opened again without a network.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { ChooseProfile, ExportCases, OpenSession, OpenPage, Row, WithFreshPage, Settle,
  GameFolderInPage,
  ProfileInPage, FromHex, WEB_DIR } from './browser.mjs';
import { Serve } from '../../tools/static-server.mjs';

const table = ExportCases();
const USUAL = FromHex(table.usualProfile);
// The record: Mission's [offset, bias], and the bytes a file needs to hold every setting.
const [MISSION] = table.settings;
const RECORD_BYTES = Math.max(...table.settings.map(([offset]) => offset)) + 1;
const USUAL_MISSION = USUAL[MISSION[0]] + MISSION[1];
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true,
  hasTouch: true };
const PHONE_SIDEWAYS = { ...PHONE, viewport: { width: 844, height: 390 } };
// How the on-screen keys are named in the accessibility tree, by the case table's names.
const KEY_BUTTONS = { Up: 'Up', Down: 'Down', Left: 'Left', Right: 'Right', Home: 'Home',
  End: 'End', Ins: 'Ins', Del: 'Del', Backspace: 'Backspace', Tab: 'Tab', Enter: 'Enter',
  Esc: 'Esc save and quit', 'Ctrl-C': 'Ctrl-C quit without saving', Break: 'Break key' };
const ButtonOf = (name) => KEY_BUTTONS[name] || (/^[0-9]$/.test(name) ? name : null);

let session;
before(async () => { session = await OpenSession(); });
after(async () => { if (session) await session.Close(); });

// Runs `body` on a fresh page of the session, then expects no console error and no foreign
// request.
const WithPage = (body, options = {}) => WithFreshPage(session, body, options);

// Chooses the file through the page's input; the number of the run it starts (once asked,
// when its name is not USERS.DAT).
const ChooseFile = (page, bytes, name = 'USERS.DAT') => ChooseProfile(session, page, bytes, { name });

async function Download(page, selector) {
  const [download] = await Promise.all([page.waitForEvent('download'),
    page.locator(selector).click()]);
  const path = join(mkdtempSync(join(session.scratch, 'download-')), download.suggestedFilename());
  await download.saveAs(path);
  return { name: download.suggestedFilename(), bytes: Array.from(readFileSync(path)) };
}

// Whether the element lies wholly inside the window, as it stands, without scrolling.
async function InView(page, selector) {
  const seen = await page.locator(selector).evaluate((element) => {
    const box = element.getBoundingClientRect();
    return { inside: box.width > 0 && box.top >= 0 && box.left >= 0 &&
      box.bottom <= innerHeight && box.right <= innerWidth,
    where: `${JSON.stringify(box)} in ${innerWidth}x${innerHeight} at ${scrollX},${scrollY}` };
  });
  if (!seen.inside) console.log(`${selector} out of view: ${seen.where}`);
  return seen.inside;
}

test('on a phone, a session of on-screen keys alone ends as the simulated PC\'s', () =>
  WithPage(async (page) => {
    // The cases that the on-screen keys can type, together every one of those keys.
    const games = table.cases.filter((game) => game.profile.kind === 'file' &&
      !game.profile.readOnly && !game.dosRows && game.keys.length > 0 &&
      game.keys.every((key) => ButtonOf(key.name)));
    const typed = new Set(games.flatMap((game) => game.keys.map((key) => ButtonOf(key.name))));
    for (const button of Object.values(KEY_BUTTONS)) assert.ok(typed.has(button), button);
    assert.ok(await page.locator('#choose').isVisible());
    for (const game of games) {
      if (await page.locator('#again').isVisible()) await page.locator('#again').tap();
      await Settle(page, await ChooseFile(page, FromHex(game.profile.bytes)));
      assert.ok(await InView(page, '#keys'), `${game.name}: the keys in view`);
      assert.ok(await InView(page, '#screen'), `${game.name}: the screen in view`);
      let seen;
      for (const key of game.keys) {
        await page.getByRole('button', { name: ButtonOf(key.name), exact: true }).tap();
        seen = await Settle(page);
        if (seen.ended) break;
      }
      const simulated = game.checkpoints.at(-1).simulated;
      assert.deepEqual(seen.keysTaken, game.keys.slice(0, seen.keysTaken.length)
        .map((key) => (key.break ? -1 : key.word)), `${game.name}: the keys as key words`);
      assert.deepEqual(seen.display, FromHex(simulated.screen), `${game.name}: the screen`);
      assert.equal(seen.exitStatus, simulated.exit, `${game.name}: the exit status`);
      const written = simulated.profile && simulated.profile !== game.profile.bytes;
      assert.deepEqual(seen.written, written ? FromHex(simulated.profile) : null,
        `${game.name}: the file saved`);
      if (written) {
        assert.deepEqual((await Download(page, '#download')).bytes, FromHex(simulated.profile));
      }
      assert.ok(await InView(page, '#again'), `${game.name}: the next action in view`);
    }
  }, PHONE));

test('a soft keyboard\'s digits and its Backspace arrive through the input', () =>
  WithPage(async (page) => {
    await Settle(page, await ChooseFile(page, USUAL));
    await page.locator('#screen').tap();
    assert.equal(await page.evaluate(() => [document.activeElement.id,
      document.activeElement.inputMode].join()), 'typing,numeric');
    const cdp = await page.context().newCDPSession(page);
    // A soft keyboard's keydown says nothing of the key; the text comes as input.
    await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'Unidentified',
      windowsVirtualKeyCode: 229 });
    await cdp.send('Input.insertText', { text: '1' });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Unidentified',
      windowsVirtualKeyCode: 229 });
    await Settle(page);
    await page.evaluate(() => document.execCommand('delete'));
    await Settle(page);
    await cdp.send('Input.insertText', { text: '8' });
    await cdp.detach();
    const seen = await Settle(page);
    // 0x0231 the 1, 0x0E08 Backspace, 0x0938 the 8: Mission 5 became 51, then 5, then 58.
    assert.deepEqual(seen.keysTaken, [0x0231, 0x0E08, 0x0938]);
    assert.equal(Row(seen, 4).slice(0, 14), `Mission   : ${USUAL_MISSION}8`);
  }, PHONE));

test('the form takes the room there is; the result and the next action are in view', async () => {
  const layouts = [
    ['desktop', { viewport: { width: 1280, height: 800 } }, 0.7],
    ['phone', PHONE, 0.85],
    ['phone turned sideways', PHONE_SIDEWAYS, 0.55],
  ];
  for (const [name, options, share] of layouts) {
    await WithPage(async (page) => {
      await Settle(page, await ChooseFile(page, USUAL));
      const { width, cell, height } = await page.evaluate(() => {
        const canvas = document.getElementById('screen');
        return { width: canvas.getBoundingClientRect().width, cell: canvas.width / 80,
          height: canvas.height };
      });
      assert.ok(Number.isInteger(cell) && height === 50 * cell, `${name}: whole-pixel cells`);
      assert.ok(width >= share * options.viewport.width, `${name}: the form is ${width} wide`);
      assert.ok(await InView(page, '#screen'), `${name}: the form in view`);
      assert.ok(await InView(page, '#file-name'), `${name}: the file's name in view`);
      assert.ok(await InView(page, '#keys'), `${name}: the on-screen keys in view`);
      if (!options.hasTouch) {
        // Once a keyboard is used, the on-screen keys leave the room to the form.
        await page.keyboard.press('ArrowDown');
        await Settle(page);
        assert.equal(await page.locator('#keys').isVisible(), false);
        const wider = await page.locator('#screen').evaluate((canvas) => canvas.width / 80);
        assert.ok(wider >= cell, `${name}: the cells shrink from ${cell} to ${wider}`);
      }
      await page.keyboard.press('Escape');
      await Settle(page);
      for (const selector of ['#outcome', '#download', '#again']) {
        assert.ok(await InView(page, selector), `${name}: ${selector} in view`);
      }
    }, options);
  }
});

test('a screen reader reads the setting, its value and limits, the keys and the end', () =>
  WithPage(async (page) => {
    for (let tab = 0; tab < 6; ++tab) {
      await page.keyboard.press('Tab');
      assert.ok(!['screen', 'typing'].includes(await page.evaluate(() =>
        document.activeElement.id)), 'no empty screen in the tab order');
    }
    await Settle(page, await ChooseFile(page, USUAL));
    const tree = () => page.locator('main').ariaSnapshot();
    assert.ok((await tree()).includes(
      `Mission: ${USUAL_MISSION}. Lower Limit = 2, Higher Limit = 19.`));
    const help = await page.locator('#help').ariaSnapshot();
    for (const line of ['Esc: Quit and save Settings', '\u2191: Move to previous Setting',
      'Ctrl-C: Abort Changes and Quit']) {
      assert.ok(help.includes(line), `${line} in ${help}`);
    }
    assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
    assert.equal(await page.locator('#frame').evaluate((frame) =>
      getComputedStyle(frame).outlineStyle), 'solid', 'a visible focus ring');
    // As a player types, with nobody waiting on the page.
    for (const key of ['ArrowDown', 'Backspace', '1']) await page.keyboard.press(key);
    await page.locator('#field').filter({ hasText: 'Nukes: 1.' }).waitFor();
    assert.match(await tree(), /Nukes: 1\. Lower Limit = 0, Higher Limit = 21\./);
    assert.equal(await page.locator('#field').getAttribute('aria-live'), 'polite');
    await page.keyboard.press('Escape');
    await Settle(page);
    assert.match(await tree(),
      /Blastmoor v1\.0 - SaveGame Editor\. SaveGame successfully updated, enjoy!/);
  }));

test('a file not named USERS.DAT is edited only when asked; the .zip has its DOS name', () =>
  WithPage(async (page) => {
    const text = Array.from(Buffer.from('# A read-me, not a save file\n'.repeat(4)));
    await ChooseFile(page, text, 'save: 2?.md');
    await page.locator('#ask').waitFor();
    assert.match(await page.locator('#ask-text').textContent(),
      /^save: 2\?\.md is not named USERS\.DAT.*Edit it anyway\?$/);
    await page.getByRole('button', { name: 'Choose another file' }).click();
    assert.ok(await page.locator('#choose').isVisible());
    assert.equal(await page.evaluate(() => window.bmedit.runs()), 0, 'nothing ran');

    // Edited anyway: here a save file under another name.
    await ChooseFile(page, USUAL, 'save: 2?.md');
    await page.getByRole('button', { name: 'Edit it anyway' }).click();
    await Settle(page, 1);
    await page.keyboard.press('Escape');
    await Settle(page);
    const zip = Buffer.from((await Download(page, '#download-zip')).bytes);
    assert.equal(zip.toString('latin1', 30, 30 + zip.readUInt16LE(26)), 'SAVE__2_.MD');
  }));

test('a file too short for a save file is explained beside the runtime error', () =>
  WithPage(async (page) => {
    for (const length of [0, 32, RECORD_BYTES - 1]) {
      if (length > 0) await page.locator('#again').click();
      const seen = await Settle(page, await ChooseFile(page, USUAL.slice(0, length)));
      assert.equal(seen.exitStatus, 100);
      assert.match(await page.locator('#outcome').textContent(), /Runtime error 100/);
      const explained = await page.locator('#explain').textContent();
      assert.match(explained, new RegExp(`^USERS\\.DAT holds ${length} bytes: too few for a ` +
        'Blastmoor save file'));
      assert.ok(explained.includes(`among its first ${RECORD_BYTES} bytes.`), explained);
      assert.match(explained, /USERS\.DAT in the userdata folder of the game's folder/);
    }
  }));

test('in place, the file as it was is kept beside it, or offered when no folder was opened', () =>
  WithPage(async (page) => {
    await GameFolderInPage(page, { kind: 'file', bytes: USUAL });
    await page.evaluate(() => { window.bmedit.openHandle(window.gameFolder); });
    await Settle(page, 1);
    assert.equal(await page.locator('#file-name').textContent(),
      'Editing users.dat in place in the folder game');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('9');
    await page.keyboard.press('Escape');
    await Settle(page);
    const backup = await page.evaluate(async () => {
      const userdata = await window.gameFolder.getDirectoryHandle('userdata');
      const file = await (await userdata.getFileHandle('USERS.DAT.BAK')).getFile();
      return Array.from(new Uint8Array(await file.arrayBuffer()));
    });
    assert.deepEqual(backup, USUAL, 'the backup holds the file as it was');
    assert.equal((await ProfileInPage(page))[MISSION[0]], 9 - MISSION[1], 'Mission 9');
    assert.match(await page.locator('#outcome').textContent(), /kept beside it as USERS\.DAT\.BAK/);
    assert.match(await page.locator('#date-note').textContent(), /users\.dat now carries today's/);

    await page.locator('#again').click();
    await GameFolderInPage(page, { kind: 'file', bytes: USUAL });
    await page.evaluate(() => { window.bmedit.openHandle(window.gameProfile); });
    await Settle(page, 2);
    await page.keyboard.press('Escape');
    await Settle(page);
    assert.deepEqual((await Download(page, '#download-original')).bytes, USUAL);
  }));

test('two files dropped: none is edited, and the page says why', () =>
  WithPage(async (page) => {
    const dropped = await page.evaluateHandle((bytes) => {
      const transfer = new DataTransfer();
      for (const name of ['USERS.DAT', 'OTHER.DAT']) {
        transfer.items.add(new File([new Uint8Array(bytes)], name));
      }
      return transfer;
    }, USUAL);
    await page.dispatchEvent('#drop-zone', 'drop', { dataTransfer: dropped });
    await page.locator('#message').waitFor();
    assert.match(await page.locator('#message').textContent(), /of the 2 dropped, none is edited/);
    assert.equal(await page.evaluate(() => window.bmedit.runs()), 0);
  }));

test('"Edit another file" leaves the chooser alone at the top of the page', () =>
  WithPage(async (page) => {
    await Settle(page, await ChooseFile(page, USUAL));
    assert.equal(await page.locator('#file-name').textContent(), 'Editing USERS.DAT');
    await page.keyboard.press('Escape');
    await Settle(page);
    await page.evaluate(() => scrollTo(0, 200));
    await page.locator('#again').click();
    for (const hidden of ['#frame', '#result', '#file-name', '#keys']) {
      assert.equal(await page.locator(hidden).isVisible(), false, `${hidden} is gone`);
    }
    assert.equal(await page.evaluate(() => scrollY), 0);
    assert.ok(await InView(page, 'h1'));
  }, { viewport: { width: 800, height: 500 } }));

test('after the first visit, the page opens and saves with the server gone', async () => {
  const { server, url } = await Serve(WEB_DIR);
  const context = await session.browser.newContext({ acceptDownloads: true });
  try {
    const page = await context.newPage();
    await page.goto(url);
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller) {
        await new Promise((resolve) => { navigator.serviceWorker.oncontrollerchange = resolve; });
      }
    });
    // Installable, but for the private window that every test context is.
    const cdp = await context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors.map((error) => error.errorId), ['in-incognito']);
    await cdp.detach();
    await new Promise((resolve) => { server.close(resolve); server.closeAllConnections(); });
    await page.reload();
    await page.evaluate(() => window.bmedit.ready);
    await ChooseFile(page, USUAL);
    await Settle(page, 1);
    await page.keyboard.press('Escape');
    const seen = await Settle(page);
    assert.equal(Row(seen, 1), 'SaveGame successfully updated, enjoy!');
    assert.deepEqual((await Download(page, '#download')).bytes, seen.written);
  } finally {
    await context.close();
    server.close();
  }
});
