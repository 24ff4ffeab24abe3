// The page for those who read it otherwise, in headless Chromium: axe-core over every state
// of the page at a desktop's and a phone's size; what a screen reader is given (the editor's
// focus as an application that takes its own keys, the keys said, the eight settings as text
// kept up to date); the on-screen keys named as they read; the screen as the window zooms in
// and on the smallest phone; and an update of the page, published while it was kept offline.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { ChooseProfile, ExportCases, OpenSession, WithFreshPage, Settle, FromHex,
  WEB_DIR } from './browser.mjs';
import { Serve } from '../../tools/static-server.mjs';

const AXE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const table = ExportCases();
const USUAL = FromHex(table.usualProfile);
const DESKTOP = { viewport: { width: 1280, height: 800 } };
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true,
  hasTouch: true };
const SMALL_PHONE = { viewport: { width: 320, height: 568 }, deviceScaleFactor: 2,
  isMobile: true, hasTouch: true };
// The form's settings as a player reads them: label, lower and higher limit.
const SETTINGS = [['Mission', 2, 19], ['Nukes', 0, 21], ['Shield Level (Game Max 4)', 0, 255],
  ['Gun Power Up (Game Max 19)', 0, 255], ['Speed Up (Game Max 19)', 0, 255],
  ['Rapid Fire (Game Max 19)', 0, 255], ['Spread Shot (Game Max 4)', 0, 255],
  ['Mega Laser Parts', 0, 3]];
const VALUES = table.settings.map(([offset, bias]) => USUAL[offset] + bias);

let session;
before(async () => { session = await OpenSession(); });
after(async () => { if (session) await session.Close(); });

const WithPage = (body, options = {}) => WithFreshPage(session, body, options);

const ChooseFile = (page, bytes, name = 'USERS.DAT') => ChooseProfile(session, page, bytes, { name });

// axe-core with every rule it has, the experimental ones too; the violations, one line each.
async function Violations(page) {
  await page.evaluate(AXE);
  return page.evaluate(async () => {
    const rules = Object.fromEntries(window.axe.getRules().map(({ ruleId }) =>
      [ruleId, { enabled: true }]));
    const { violations } = await window.axe.run(document, { rules });
    return violations.map((violation) => `${violation.id} (${violation.impact}): ` +
      violation.nodes.map((node) => `${node.target.join(' ')} ${node.failureSummary}`).join(', '));
  });
}

// The device pixels of a cell's width, and the canvas's CSS width beside the window's.
const Cells = (page) => page.evaluate(() => {
  const canvas = document.getElementById('screen');
  return { cell: canvas.width / 80, width: canvas.getBoundingClientRect().width,
    window: document.documentElement.clientWidth };
});

test('axe finds nothing in any state of the page, on a desktop or a phone', async () => {
  for (const [size, options] of [['desktop', DESKTOP], ['phone', PHONE],
    ['small phone', SMALL_PHONE]]) {
    await WithPage(async (page) => {
      const states = [['chooser', async () => {}],
        ['question', async () => {
          await ChooseFile(page, USUAL, 'OTHER.DAT');
          await page.locator('#ask').waitFor();
        }],
        ['form', async () => {
          await page.locator('#ask-yes').click();
          await Settle(page, 1);
        }],
        ['result', async () => {
          await page.keyboard.press('Escape');
          await Settle(page);
        }],
        ['runtime error', async () => {
          await page.locator('#again').click();
          await Settle(page, await ChooseFile(page, USUAL.slice(0, 20)));
          await page.locator('#explain').waitFor();
        }],
        ['refusal', async () => {
          await page.locator('#again').click();
          const dropped = await page.evaluateHandle(() => {
            const transfer = new DataTransfer();
            for (const name of ['USERS.DAT', 'OTHER.DAT']) transfer.items.add(new File([], name));
            return transfer;
          });
          await page.dispatchEvent('#drop-zone', 'drop', { dataTransfer: dropped });
          await page.locator('#message').waitFor();
        }]];
      for (const [state, reach] of states) {
        await reach();
        assert.deepEqual(await Violations(page), [], `${size}, ${state}`);
      }
    }, options);
  }
});

test('the editor takes its keys in a text entry, named, with its keys said', () =>
  WithPage(async (page) => {
    await Settle(page, await ChooseFile(page, USUAL));
    const Focused = () => page.evaluate(() => {
      const element = document.activeElement;
      const described = (element.getAttribute('aria-describedby') || '').split(' ')
        .map((id) => (id ? document.getElementById(id).textContent : '')).join(' ');
      return { id: element.id, tag: element.tagName, described };
    });
    // A screen reader leaves its own keys (its browse mode) at a text entry.
    let focused = await Focused();
    assert.deepEqual([focused.id, focused.tag], ['typing', 'INPUT']);
    assert.match(await page.locator('#frame').ariaSnapshot(),
      /textbox "bmedit, the Blastmoor settings form"/);
    assert.match(await page.locator('#field').textContent(),
      /^Mission: \d+\. Lower Limit = 2, Higher Limit = 19\.$/);
    for (const said of ['Esc saves and quits', 'Ctrl-C quits without saving', 'Up, Down']) {
      assert.ok(focused.described.includes(said), `${said} in ${focused.described}`);
    }
    // A click on the screen gives the entry the keys back.
    await page.locator('h1').click();
    await page.locator('#screen').click();
    focused = await Focused();
    assert.equal(focused.id, 'typing');
  }, DESKTOP));

test('on a phone the entry has the keys once the screen is tapped', () =>
  WithPage(async (page) => {
    await Settle(page, await ChooseFile(page, USUAL));
    assert.notEqual(await page.evaluate(() => document.activeElement.id), 'typing',
      'no soft keyboard over the form at the start');
    await page.locator('#screen').tap();
    assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
  }, PHONE));

test('the eight settings, their values and limits, are text kept up to date', () =>
  WithPage(async (page) => {
    await Settle(page, await ChooseFile(page, USUAL));
    const Said = () => page.locator('#settings li').allTextContents();
    const expected = SETTINGS.map(([label, lower, upper], index) =>
      `${label}: ${VALUES[index]}, from ${lower} to ${upper}`);
    assert.deepEqual(await Said(), expected);
    const tree = await page.locator('#form-text').ariaSnapshot();
    assert.match(tree, /heading "The settings"/);
    assert.ok(tree.includes(expected[7]), tree);
    // Outside the live line, which goes on saying the setting being edited alone.
    assert.equal(await page.locator('#form-text').evaluate((list) =>
      Boolean(list.closest('[aria-live]'))), false);
    for (const key of ['ArrowDown', 'Backspace', '7', 'Tab', 'Backspace', '3']) {
      await page.keyboard.press(key);
    }
    await Settle(page);
    expected[1] = 'Nukes: 7, from 0 to 21';
    expected[2] = 'Shield Level (Game Max 4): 3, from 0 to 255';
    assert.deepEqual(await Said(), expected);
    assert.match(await page.locator('#field').textContent(), /^Shield Level .*: 3\. /);
    await page.keyboard.press('Escape');
    const seen = await Settle(page);
    const [nukes, shield] = table.settings.slice(1, 3);
    assert.equal(seen.written[nukes[0]], 7 - nukes[1]);
    assert.equal(seen.written[shield[0]], 3 - shield[1]);
  }, DESKTOP));

test('the on-screen keys are named by their labels; Esc and Ctrl-C stand apart', () =>
  WithPage(async (page) => {
    await Settle(page, await ChooseFile(page, USUAL));
    const keys = await page.locator('#keys button').evaluateAll((buttons) => buttons.map(
      (button) => {
        const box = button.getBoundingClientRect();
        return { label: button.textContent.replace(/\s+/g, ' '),
          name: button.getAttribute('aria-label') || button.textContent,
          x: box.x + box.width / 2, y: box.y + box.height / 2, height: box.height };
      }));
    for (const key of keys) {
      assert.ok(key.name.startsWith(key.label) || !/[a-z0-9]/i.test(key.label),
        `"${key.label}" named "${key.name}"`);
      assert.ok(key.height >= 44, `"${key.label}" is ${key.height} px high`);
    }
    const [esc, ctrlC] = ['Esc save', 'Ctrl-C quit'].map((label) =>
      keys.find((key) => key.label === label));
    const apart = Math.hypot(esc.x - ctrlC.x, esc.y - ctrlC.y);
    assert.ok(apart >= 3 * esc.height, `Esc and Ctrl-C ${apart} px apart`);
  }, PHONE));

test('a low window keeps its heading; the line above the screen says when the run is over', () =>
  WithPage(async (page) => {
    await Settle(page, await ChooseFile(page, USUAL));
    assert.ok(await page.locator('h1').isVisible(), 'the heading while the editor runs');
    assert.equal(await page.locator('#file-name').textContent(), 'Editing USERS.DAT');
    await page.keyboard.press('Escape');
    await Settle(page);
    assert.equal(await page.locator('#file-name').textContent(), 'Done with USERS.DAT');
  }, { ...PHONE, viewport: { width: 844, height: 390 } }));

test('a phone is offered neither a folder nor dropping; the footer says where its keys are', () =>
  WithPage(async (page) => {
    const offer = await page.locator('#choose').innerText();
    assert.doesNotMatch(offer, /folder itself|drop/i);
    assert.match(offer, /Choose the game's USERS\.DAT/);
    assert.equal(await page.locator('#open-folder').isVisible(), false);
    assert.match(await page.locator('footer').innerText(), /keys below the screen/);
  }, PHONE));

test('the page describes itself, with PNG, touch and maskable icons beside the SVG', () =>
  WithPage(async (page) => {
    const head = await page.evaluate(() => ({
      description: document.querySelector('meta[name="description"]')?.content,
      theme: document.querySelector('meta[name="theme-color"]')?.content,
      touch: document.querySelector('link[rel="apple-touch-icon"]')?.href,
      manifest: document.querySelector('link[rel="manifest"]').href,
    }));
    assert.match(head.description, /Blastmoor save file/);
    assert.equal(head.theme, '#0000aa');
    const icons = await page.evaluate(async (address) =>
      (await (await fetch(address)).json()).icons, head.manifest);
    const maskable = icons.find((icon) => icon.purpose === 'maskable');
    const png = icons.find((icon) => icon.type === 'image/png' && !icon.purpose);
    assert.ok(maskable && png, JSON.stringify(icons));
    // Each decodes at the size it claims.
    for (const [source, sizes] of [[png.src, png.sizes], [maskable.src, maskable.sizes],
      [head.touch, '192x192']]) {
      const size = await page.evaluate(async (address) => {
        const image = new Image();
        image.src = address;
        await image.decode();
        return `${image.naturalWidth}x${image.naturalHeight}`;
      }, new URL(source, head.manifest).href);
      assert.equal(size, sizes, source);
    }
  }, PHONE));

test('zoomed in to 200 and 300 %, the screen grows up to what the window holds', async () => {
  // Browser zoom as the page sees it: a window of 1280 by 800 device pixels, its CSS pixels
  // as many device pixels as the zoom says.
  const seen = [];
  for (const zoom of [1, 2, 3]) {
    await WithPage(async (page) => {
      await Settle(page, await ChooseFile(page, USUAL));
      seen.push(await Cells(page));
    }, { viewport: { width: Math.floor(1280 / zoom), height: Math.floor(800 / zoom) },
      deviceScaleFactor: zoom });
  }
  const [at100, at200, at300] = seen;
  assert.ok(at200.cell > at100.cell, `cells of ${at100.cell} then ${at200.cell} pixels`);
  assert.ok(at300.cell >= at200.cell, `cells of ${at200.cell} then ${at300.cell} pixels`);
  assert.ok(at300.cell >= Math.floor((3 * (at300.window - 16)) / 80), `${at300.cell}`);
});

test('on a 320 by 568 phone upright the screen takes the width, and says to turn', () =>
  WithPage(async (page) => {
    await Settle(page, await ChooseFile(page, USUAL));
    const running = await Cells(page);
    // As large as whole device pixels allow in the window less its margins.
    assert.ok(running.cell >= Math.floor((2 * (running.window - 16)) / 80), `${running.cell}`);
    assert.ok(await page.locator('#small').isVisible());
    assert.match(await page.locator('#small').textContent(), /Turn the phone/);
    // The keys lie below, where the page scrolls; the closing screen keeps its size.
    await page.getByRole('button', { name: 'Esc save and quit' }).tap();
    await Settle(page);
    assert.deepEqual(await Cells(page), running);
  }, SMALL_PHONE));

test('a phone of 390 pixels is not told to turn', () =>
  WithPage(async (page) => {
    await Settle(page, await ChooseFile(page, USUAL));
    assert.equal(await page.locator('#small').isVisible(), false);
  }, PHONE));

// The next version of the page as a build would make it: every file changed, and the service
// worker only by the version the build writes into it. The .wasm gains a custom section, the
// PNGs bytes past their end.
function Republish(folder) {
  for (const name of readdirSync(folder)) {
    const path = join(folder, name);
    const bytes = readFileSync(path);
    const marks = { '.html': '<!-- second -->\n', '.css': '/* second */\n', '.js': '// second\n',
      '.svg': '<!-- second -->\n', '.webmanifest': '\n', '.png': 'second',
      '.wasm': Buffer.from([0, 7, 6, ...Buffer.from('second')]) };
    const extension = name.slice(name.lastIndexOf('.'));
    let next = Buffer.concat([bytes, Buffer.from(marks[extension])]);
    if (name === 'index.html') {
      next = Buffer.from(next.toString('utf8').replace('<title>', '<title>Second: '));
    }
    if (name === 'sw.js') {
      next = Buffer.from(bytes.toString('utf8').replace(/const VERSION = '[^']*'/,
        'const VERSION = \'second\''));
    }
    writeFileSync(path, next);
  }
}

test('an update published, visited online, then offline: every address gives it', async () => {
  const folder = mkdtempSync(join(session.scratch, 'published-'));
  cpSync(WEB_DIR, folder, { recursive: true });
  const { server, url } = await Serve(folder);
  const context = await session.browser.newContext();
  let stopped = null;
  const Stop = () => (stopped = stopped || new Promise((resolve) => {
    server.close(resolve);
    server.closeAllConnections();
  }));
  try {
    const page = await context.newPage();
    await page.goto(url);
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller) {
        await new Promise((resolve) => { navigator.serviceWorker.oncontrollerchange = resolve; });
      }
    });
    Republish(folder);
    await page.reload();
    // The worker of the new version, once it is installed and has taken the page over.
    await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      await registration.update();
      const worker = registration.installing || registration.waiting || registration.active;
      while (worker.state !== 'activated' || navigator.serviceWorker.controller !== worker) {
        await new Promise((resolve) => { setTimeout(resolve, 50); });
      }
    });
    await Stop();
    const addresses = ['./', ...readdirSync(folder)];
    const offline = await page.evaluate((names) => Promise.all(names.map(async (name) => {
      const response = await fetch(name);
      return [...new Uint8Array(await response.arrayBuffer())];
    })), addresses);
    addresses.forEach((name, index) => {
      const published = readFileSync(join(folder, name === './' ? 'index.html' : name));
      assert.deepEqual(offline[index], [...published], `${name} offline`);
    });
    assert.deepEqual(await page.evaluate(() => caches.keys()), ['bmedit-second'],
      'one version kept');
    await page.reload();
    await page.evaluate(() => window.bmedit.ready);
    assert.match(await page.title(), /^Second: /);
  } finally {
    await context.close();
    await Stop();
  }
});
