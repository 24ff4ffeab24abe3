// The release's web page served as a static host serves it, with the headers of its own
// _headers file, on 127.0.0.1: in Chromium it loads under them (its policy as a header too),
// edits the demo game's USERS.DAT on Esc and offers back the file that EXPECTED_FILE holds,
// with no console error (a policy that forbids what the page does is one).
// RELEASE_WEB_DIR: the unpacked zip; DEMO_FILE: the demo game's USERS.DAT.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { readFileSync, readdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { extname, join } from 'node:path';
import { test } from 'node:test';
import { Settle } from '../web/browser.mjs';

// playwright-core as the browser suites have it installed.
const { chromium } = createRequire(new URL('../web/package.json', import.meta.url))(
  'playwright-core');
const DIR = process.env.RELEASE_WEB_DIR;
const TYPES = { '.html': 'text/html; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8', '.svg': 'image/svg+xml' };

// The rules of a _headers file: a path pattern ("*" any text) and the headers under it,
// indented; every rule that matches a path adds its headers.
function ReadRules(file) {
  const rules = [];
  for (const line of readFileSync(file, 'utf8').split('\n')) {
    if (line.trim() === '' || line.startsWith('#')) continue;
    if (!/^\s/.test(line)) {
      const pattern = line.trim().replace(/[.+?^${}()|[\]\\]/g, '\\$&').replace(/\*/g, '.*');
      rules.push({ path: new RegExp(`^${pattern}$`), headers: {} });
      continue;
    }
    const colon = line.indexOf(':');
    rules.at(-1).headers[line.slice(0, colon).trim()] = line.slice(colon + 1).trim();
  }
  return rules;
}

// The folder's own files only, by their names.
function Serve(folder) {
  const rules = ReadRules(join(folder, '_headers'));
  const files = new Set(readdirSync(folder));
  const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://127.0.0.1').pathname;
    const name = path === '/' ? 'index.html' : path.slice(1);
    if (!files.has(name) || name.startsWith('.') || name === '_headers') {
      response.writeHead(404).end();
      return;
    }
    const headers = { 'Content-Type': TYPES[extname(name)] || 'application/octet-stream' };
    for (const rule of rules) if (rule.path.test(path)) Object.assign(headers, rule.headers);
    response.writeHead(200, headers).end(readFileSync(join(folder, name)));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () =>
    resolve({ server, url: `http://127.0.0.1:${server.address().port}/` })));
}

test('the release page under its own headers edits the demo game', async () => {
  const { server, url } = await Serve(DIR);
  const browser = await chromium.launch({ executablePath: process.env.BMEDIT_CHROMIUM,
    headless: true, chromiumSandbox: process.getuid() !== 0,
    args: ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking'] });
  try {
    const context = await browser.newContext({ acceptDownloads: true });
    context.setDefaultTimeout(15000);
    const page = await context.newPage();
    const problems = [];
    page.on('console', (message) => {
      if (message.type() === 'error') problems.push(message.text());
    });
    page.on('pageerror', (error) => problems.push(error.message));
    const response = await page.goto(url);
    assert.match(response.headers()['content-security-policy'] || '', /frame-ancestors 'none'/);
    assert.equal(response.headers()['cache-control'], 'no-cache');
    await page.evaluate(() => window.bmedit.ready);
    await page.locator('#file-input').setInputFiles(process.env.DEMO_FILE);
    await Settle(page);
    await page.keyboard.press('Escape');
    await Settle(page);
    const [download] = await Promise.all([page.waitForEvent('download'),
      page.locator('#download').click()]);
    const chunks = [];
    for await (const chunk of await download.createReadStream()) chunks.push(chunk);
    assert.deepEqual(Buffer.concat(chunks), readFileSync(process.env.EXPECTED_FILE),
      'the page saved the demo game otherwise than the terminal program');
    assert.deepEqual(problems, [], 'console errors under the headers');
  } finally {
    await browser.close();
    server.close();
  }
});
