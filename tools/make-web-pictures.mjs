// Makes the web guide's pictures of the page (docs/web.md): `node tools/make-web-pictures.mjs
// <web folder> <desktop.png> <phone.png>`. The page (served from the folder as the tests serve it) runs
// the demo game's save file in headless Chromium, once in a desktop window with the keyboard
// and once on a phone held upright with touch only, in the middle of an edit of the Gun Power
// Up field. Uses the browser suites' helpers and their playwright-core (`npm ci` in
// tests/web); tools/make-web-picture.sh runs it.
import { readFileSync, writeFileSync } from 'node:fs';
import { resolve } from 'node:path';

const [folder, desktop, phone] = process.argv.slice(2);
if (!folder || !desktop || !phone) {
  console.error('usage: node tools/make-web-pictures.mjs <web folder> <desktop.png> <phone.png>');
  process.exit(2);
}
const DEMO = readFileSync(new URL('../examples/demo-game/userdata/USERS.DAT', import.meta.url));
const LAYOUTS = [
  [desktop, { viewport: { width: 1280, height: 800 } }, 'keyboard'],
  [phone, { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true,
    hasTouch: true }, 'touch'],
];

process.env.BMEDIT_WEB_DIR = resolve(folder);
const { OpenSession, OpenPage, Settle, ProfileOnDisk } = await import('../tests/web/browser.mjs');
const session = await OpenSession();
try {
  for (const [output, options, input] of LAYOUTS) {
    const opened = await OpenPage(session, options);
    const { page } = opened;
    await page.locator('#file-input').setInputFiles(ProfileOnDisk(session, DEMO, 784042930));
    await Settle(page, 1);
    for (const key of ['Down', 'Down', 'Down', 'Backspace', '1']) {
      if (input === 'touch') {
        await page.getByRole('button', { name: key, exact: true }).tap();
      } else {
        await page.keyboard.press(key === 'Down' ? 'ArrowDown' : key);
      }
      await Settle(page);
    }
    await page.evaluate(() => { window.bmedit.cursorBlinks = false; });
    await page.waitForTimeout(400);  // past the next blink, which now leaves the cursor shown
    writeFileSync(output, await page.screenshot({ animations: 'disabled' }));
    console.log(`Wrote ${output}`);
    await opened.Close();
  }
} finally {
  await session.Close();
}

