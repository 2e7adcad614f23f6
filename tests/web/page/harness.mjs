// What the page's tests share: the browser, started before them and closed
// by its pid after them, also when a check fails; the page opened from
// file://, the requests that would leave it and its console errors; and the
// helpers that drive it and compare it with the tools' output. The tests,
// a file a panel, are page_test.mjs's.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';
import { pathToFileURL } from 'node:url';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

export const args = Object.fromEntries(
  process.argv
    .slice(2)
    .reduce((pairs, arg, i, all) => (arg.startsWith('--') ? [...pairs, [arg.slice(2), all[i + 1]]] : pairs), []),
);

for (const key of ['page', 'trace', 'experiment']) {
  if (!args[key]) throw new Error(`page_test: --${key} is missing`);
}

export const firefox = args.browser === 'firefox';

if (!['chromium', 'firefox'].includes(args.browser ?? 'chromium'))
  throw new Error(`page_test: unknown --browser ${args.browser}`);

export const pageUrl = pathToFileURL(path.resolve(args.page)).href;

export const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'rechtecke-page-'));

// The pixels of an 8-bit RGB or RGBA PNG without interlacing (what the
// trace writes and the page saves), as RGBA.
export function readPng(file) {
  const bytes = fs.readFileSync(file);
  let offset = 8;
  let width = 0,
    height = 0,
    channels = 0;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.equal(body[8], 8, 'bit depth');
      channels = { 2: 3, 6: 4 }[body[9]];
      assert.ok(channels, `colour type ${body[9]}`);
      assert.equal(body[12], 0, 'interlace');
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rgba = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? line[x - channels] : 0;
      const b = previous[x];
      const c = x >= channels ? previous[x - channels] : 0;
      const p = a + b - c;
      const pa = Math.abs(p - a),
        pb = Math.abs(p - b),
        pc = Math.abs(p - c);
      const paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      line[x] = (line[x] + [0, a, b, (a + b) >> 1, paeth][filter]) & 0xff;
    }
    for (let x = 0; x < width; ++x) {
      for (let k = 0; k < 3; ++k) rgba[(y * width + x) * 4 + k] = line[x * channels + k];
      rgba[(y * width + x) * 4 + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    previous = line;
  }
  return { width, height, rgba };
}

// rechtecke-trace for a setting: every generation's row and the last picture.
export function trace(options) {
  const png = path.join(scratch, `trace-${Object.values(options).join('-')}.png`);
  const flags = Object.entries(options).flatMap(([k, v]) => [`--${k}`, String(v)]);
  const csv = execFileSync(args.trace, [...flags, '--png', png], { encoding: 'utf8', maxBuffer: 1 << 28 });
  const rows = csv
    .trim()
    .split('\n')
    .slice(1)
    .map((line) => line.split(',').map(Number));
  return { rows, picture: readPng(png) };
}

// The generations whose best total is below every earlier one, the first
// and the last: the form of history.csv.
export function improvements(rows) {
  const points = [];
  for (const [, generation, , total] of rows) {
    if (points.length === 0 || total < points[points.length - 1][1]) points.push([generation, total]);
  }
  const [, lastGeneration, , lastTotal] = rows[rows.length - 1];
  if (points[points.length - 1][0] !== lastGeneration) points.push([lastGeneration, lastTotal]);
  return 'run,generation,best_total\n' + points.map(([g, t]) => `1,${g},${t}\n`).join('');
}

export let browser;

export let page;

export const leaks = [];

export const errors = [];

export const downloads = path.join(scratch, 'downloads');

before(async () => {
  fs.mkdirSync(downloads);
  browser = await puppeteer.launch(
    firefox
      ? {
          browser: 'firefox',
          protocol: 'webDriverBiDi',
          executablePath: process.env.FIREFOX ?? '/usr/bin/firefox-esr',
          headless: true,
          userDataDir: path.join(scratch, 'profile'),
          // Downloads go to the scratch folder without asking; nothing is
          // fetched from the network on Firefox's own account.
          extraPrefsFirefox: {
            'browser.download.dir': downloads,
            'browser.download.folderList': 2,
            'browser.download.useDownloadDir': true,
            'browser.download.always_ask_before_handling_new_types': false,
            'browser.helperApps.neverAsk.saveToDisk': 'text/csv,image/png,application/zip',
            // No downloads panel either: it takes the focus from the page,
            // and Firefox grants full screen to a focused page only.
            'browser.download.alwaysOpenPanel': false,
            'network.captive-portal-service.enabled': false,
            // A German browser: the page follows its language.
            'intl.accept_languages': 'de-DE, de',
            'app.update.enabled': false,
            // The popup blocker on, as a user's browser has it.
            'dom.disable_open_during_load': true,
          },
        }
      : {
          executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
          headless: true,
          // The popup blocker on, as a user's browser has it.
          ignoreDefaultArgs: ['--disable-popup-blocking'],
          userDataDir: path.join(scratch, 'profile'),
          args: [
            '--no-sandbox',
            '--disable-gpu',
            '--disable-quic',
            '--no-first-run',
            '--disable-background-networking',
            '--disable-component-update',
            '--disable-sync',
            '--disable-default-apps',
            '--disable-extensions',
            '--window-size=1200,1000',
            // A German browser: the page follows its language.
            '--lang=de-DE',
            '--accept-lang=de-DE,de',
          ],
        },
  );
  page = await browser.newPage();
  await page.setViewport({ width: 1200, height: 1000 });
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text().slice(0, 300));
  });
  page.on('pageerror', (error) => errors.push(String(error).slice(0, 300)));
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const url = request.url();
    // The page itself (with any query), and what it makes in memory.
    if (url.split(/[?#]/)[0] === pageUrl || url.startsWith('data:') || url.startsWith('blob:')) {
      request.continue();
    } else {
      leaks.push(url);
      request.abort();
    }
  });
  if (!firefox) {
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  }
});

after(async () => {
  // Closed by its pid whatever happened.
  const process_ = browser?.process();
  await browser?.close().catch(() => {});
  if (process_ && process_.exitCode === null) process_.kill('SIGKILL');
  fs.rmSync(scratch, { recursive: true, force: true });
});

// Opens the page and waits for its first frame: the buttons enabled and
// the total shown.
export async function open(query = '', tab = page) {
  await tab.goto(pageUrl + query, { waitUntil: 'load' });
  await tab.waitForFunction(
    () => !document.getElementById('create').disabled && document.getElementById('area').textContent !== '',
    { timeout: 30000 },
  );
}

// Input goes to the search's worker and its answer comes back a moment
// later: waits until `check` holds in the page (or 5 s pass), for the
// assertion that follows to see the answer.
export async function settled(check, ...values) {
  await page.waitForFunction(check, { timeout: 5000 }, ...values).catch(() => {});
}

export const state = () =>
  page.evaluate(() => ({
    values: [0, 1, 2, 3].map((i) => document.getElementById(`label${i}`).textContent),
    bars: [0, 1, 2, 3].map((i) =>
      Number(document.querySelector(`.bar[data-bar="${i}"]`).getAttribute('aria-valuenow')),
    ),
    area: document.getElementById('area').textContent,
    ready: document.getElementById('ready').textContent,
    red: document.getElementById('ready').className === 'red',
  }));

export const canvasPixels = () =>
  page.evaluate(() => {
    const canvas = document.getElementById('picture');
    return Array.from(canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data);
  });

// A search made and at rest: until the host's first frame of a new search
// comes, the page still shows the rest before it.
export async function waitForRest() {
  await page.waitForFunction(
    () =>
      /^Generation /.test(document.getElementById('search-line').textContent) &&
      document.getElementById('ready').textContent === 'Programm bereit' &&
      document.getElementById('ready').className === 'white',
    { timeout: 120000 },
  );
}

// A search made and at rest, or stopped at the budget.
export async function waitForEnd() {
  await page.waitForFunction(
    () =>
      /^Generation /.test(document.getElementById('search-line').textContent) &&
      (!document.getElementById('notice').hidden || document.getElementById('ready').textContent === 'Programm bereit'),
    { timeout: 120000 },
  );
}

export function assertSamePicture(pixels, picture, what) {
  assert.equal(pixels.length, picture.rgba.length, `${what}: size`);
  let differing = 0;
  for (let i = 0; i < pixels.length; ++i) differing += pixels[i] !== picture.rgba[i] ? 1 : 0;
  assert.equal(differing, 0, `${what}: ${differing} bytes differ from rechtecke-trace --png`);
}

// The generation the search line shows (0 before the first).
export const generationShown = () =>
  page.$eval('#search-line', (e) =>
    Number((e.textContent.match(/^Generation ([0-9.]+)/) ?? [0, '0'])[1].replace(/\./g, '')),
  );

// Until the search line shows a generation past `g`, or the search is at
// rest.
export const generationPast = (g) =>
  page.waitForFunction(
    (past) =>
      Number(
        (document.getElementById('search-line').textContent.match(/^Generation ([0-9.]+)/) ?? [0, '0'])[1].replace(
          /\./g,
          '',
        ),
      ) > past || document.getElementById('ready').textContent === 'Programm bereit',
    {},
    g,
  );

// A method's run at rest: finished, or stopped at the budget.
export async function waitForMethodEnd() {
  await page.waitForFunction(
    () =>
      / Schritt \d/.test(document.getElementById('search-line').textContent) &&
      document.getElementById('ready').textContent !== 'Optimierung läuft ...',
    { timeout: 120000 },
  );
}

export const methodShown = () =>
  page.evaluate(() => ({
    area: document.getElementById('area').textContent,
    ready: document.getElementById('ready').textContent,
    evaluations: Number(
      document
        .getElementById('search-line')
        .textContent.match(/([\d.]+) Anordnungen bewertet/)[1]
        .replace(/\./g, ''),
    ),
    method: document.getElementById('method').value,
    explain: document.getElementById('method-explain').textContent,
    line: document.getElementById('population-line').textContent,
    layouts: [...document.querySelectorAll('#population li:not([hidden])')].map((item) =>
      item.getAttribute('aria-label'),
    ),
  }));

// The generation the search's line names.

// The population panel's items: [number, total, the rest of the name].
export const populationShown = () =>
  page.$$eval('#population li:not([hidden])', (items) =>
    items.map((item) => {
      const [, number, total, rest] = item.getAttribute('aria-label').match(/^Anordnung (\d+): Summe ([0-9.]+), (.*)$/);
      return [Number(number), Number(total.replace(/\./g, '')), rest];
    }),
  );

// The keys of the words' table that the page's template and scripts use:
// data-word attributes and say('key') calls, and the bars' keys made from
// their index.
export function keysUsed() {
  const web = path.join(path.dirname(new URL(import.meta.url).pathname), '..', '..', '..', 'web');
  const sources = [
    path.join(web, 'page.html'),
    ...fs.readdirSync(path.join(web, 'js')).map((f) => path.join(web, 'js', f)),
  ];
  const keys = new Set();
  for (const file of sources) {
    const text = fs.readFileSync(file, 'utf8');
    for (const [, key] of text.matchAll(/data-word(?:-aria-label)?="(\w+)"/g)) keys.add(key);
    for (const [, key] of text.matchAll(/say\(\s*'(\w+)'/g)) keys.add(key);
    for (const [, a, b] of text.matchAll(/say\([^'()]+\?\s*'(\w+)'\s*:\s*'(\w+)'/g)) keys.add(a).add(b);
  }
  for (let i = 0; i < 4; ++i) for (const part of ['Caption', 'Name', 'Description']) keys.add(`bar${i}${part}`);
  return [...keys];
}

// What the page says in words: every text, name, description and title
// (the languages' own names in the switch left out).
export const pageWords = () =>
  page.evaluate(() => {
    const out = [];
    for (const el of document.querySelectorAll('body *')) {
      if (el.closest('script, style, [lang]:not(html)')) continue;
      for (const node of el.childNodes) if (node.nodeType === Node.TEXT_NODE) out.push(node.textContent);
      for (const name of ['aria-label', 'aria-description', 'title'])
        if (el.hasAttribute(name)) out.push(el.getAttribute(name));
    }
    out.push(document.title);
    return out.join('\n');
  });

// A download is whole once its file has bytes and no partial file stands
// beside it (Firefox first makes an empty file and fills NAME.part).
export async function waitForFile(file) {
  const whole = () =>
    fs.existsSync(file) &&
    fs.statSync(file).size > 0 &&
    !fs.readdirSync(path.dirname(file)).some((name) => name.endsWith('.part'));
  for (let i = 0; i < 100 && !whole(); ++i) await new Promise((r) => setTimeout(r, 100));
  assert.ok(whole(), `${path.basename(file)} was not saved`);
}

// A CSV file of the experiment tool as objects by column.
export function csvRows(file) {
  const [header, ...rows] = fs.readFileSync(file, 'utf8').trim().split('\n');
  const names = header.split(',');
  return rows.map((row) => Object.fromEntries(row.split(',').map((v, i) => [names[i], v])));
}

export const setField = (id, value) =>
  page.$eval(
    `#${id}`,
    (el, v) => {
      el.value = v;
    },
    value,
  );

export async function onPhone(W, H) {
  await page.setViewport({ width: W, height: H, hasTouch: true, isMobile: true });
  try {
    await open();
    const layout = await page.evaluate(() => ({
      scroll: document.documentElement.scrollWidth,
      coarse: matchMedia('(pointer: coarse)').matches,
      controls: [...document.querySelectorAll('button, select, input, summary, .bar')]
        .filter((el) => el.offsetParent !== null && !el.closest('[hidden]'))
        .map((el) => {
          const r = el.getBoundingClientRect();
          return [el.id || el.className || el.tagName, r.left, r.right, r.width, r.height];
        }),
    }));
    assert.ok(layout.coarse, 'a touch screen');
    assert.ok(layout.scroll <= W, `${W} x ${H}: the page is ${layout.scroll} px wide`);
    for (const [name, left, right, width, height] of layout.controls) {
      assert.ok(left >= 0 && right <= W, `${name} lies at ${left}..${right}`);
      if (name !== 'link' && name !== 'highlight')
        assert.ok(width >= 44 && height >= 44, `${name} is ${width} x ${height}`);
    }
    // The thumb of "Rechteckgröße" dragged by a finger to the left end (the
    // bar scrolled to the screen's middle, clear of the time control).
    await page.$eval('.bar[data-bar="1"]', (el) => el.scrollIntoView({ block: 'center' }));
    const thumb = await (await page.$('.bar[data-bar="1"] .thumb')).boundingBox();
    await page.touchscreen.touchStart(thumb.x + thumb.width / 2, thumb.y + thumb.height / 2);
    await page.touchscreen.touchMove(thumb.x - 400, thumb.y + thumb.height / 2);
    await page.touchscreen.touchEnd();
    await settled(() => document.getElementById('label1').textContent === '0');
    assert.equal((await state()).values[1], '0');
    // A vertical swipe that starts on a bar, on its thumb or in its trough,
    // scrolls the page and leaves the bar alone; a tap on an arrow steps.
    for (const [bar, part] of [
      [2, '.thumb'],
      [3, '.trough'],
    ]) {
      await page.$eval(`.bar[data-bar="${bar}"]`, (el) => el.scrollIntoView({ block: 'center' }));
      const scrolled = await page.evaluate(() => window.scrollY);
      const before = await state();
      const box = await (await page.$(`.bar[data-bar="${bar}"] ${part}`)).boundingBox();
      const x = part === '.thumb' ? box.x + box.width / 2 : box.x + box.width - 4;
      const y = box.y + box.height / 2;
      await page.touchscreen.touchStart(x, y);
      for (let dy = 20; dy <= 300; dy += 20) await page.touchscreen.touchMove(x, y - dy);
      await page.touchscreen.touchEnd();
      await new Promise((r) => setTimeout(r, 500));
      assert.ok((await page.evaluate(() => window.scrollY)) > scrolled + 100, `a swipe on bar ${bar} scrolls the page`);
      assert.deepEqual((await state()).values, before.values, `a swipe on bar ${bar} leaves the bars alone`);
    }
    // The picture at the top of the screen: pause and step are in view.
    const inView = await page.evaluate(() => {
      document.getElementById('picture').scrollIntoView({ block: 'start' });
      const picture = document.getElementById('picture').getBoundingClientRect();
      return [
        picture.top,
        ...['pause', 'step'].map((id) => document.getElementById(id).getBoundingClientRect().bottom),
      ];
    });
    assert.ok(inView[0] >= -1 && inView[1] <= H && inView[2] <= H, `picture top, pause and step bottoms: ${inView}`);
    await page.evaluate(() => window.scrollTo(0, 0));
    const arrow = await (await page.$('.bar[data-bar="0"] .add')).boundingBox();
    await page.touchscreen.tap(arrow.x + arrow.width / 2, arrow.y + arrow.height / 2);
    await settled(() => document.getElementById('label0').textContent === '21');
    // Full screen on the phone: the page's column, nothing sideways, and
    // leaving it always on the screen, also scrolled down.
    await page.click('#fullscreen');
    await settled(() => document.fullscreenElement?.id === 'top');
    for (const end of [false, true]) {
      const fit = await page.evaluate((bottom) => {
        const top = document.getElementById('top');
        top.scrollTop = bottom ? top.scrollHeight : 0;
        const leave = document.getElementById('fullscreen').getBoundingClientRect();
        return {
          wide: top.scrollWidth,
          leave: [leave.left, leave.top, leave.right, leave.bottom],
          text: document.getElementById('fullscreen').textContent,
        };
      }, end);
      assert.ok(fit.wide <= W, `full screen is ${fit.wide} px wide`);
      assert.ok(
        fit.leave[0] >= 0 && fit.leave[1] >= 0 && fit.leave[2] <= W && fit.leave[3] <= H,
        `"${fit.text}" at ${fit.leave}`,
      );
    }
    await page.evaluate(() => document.exitFullscreen());
    await settled(() => document.fullscreenElement === null);
    if (args.screenshot)
      await page.screenshot({ path: args.screenshot.replace(/\.png$/, '-phone.png'), fullPage: true });
  } finally {
    await page.setViewport({ width: 1200, height: 1000 });
  }
}

// axe-core over the page as it stands: the violations of impact serious
// or critical, and a line of all it found.
export const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

export async function axe() {
  await page.evaluate(axeSource);
  return page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ['violations'] });
    return result.violations.map((v) => ({
      id: v.id,
      impact: v.impact,
      nodes: v.nodes.map((n) => n.target.join(' ')).slice(0, 5),
    }));
  });
}

// A test that opens a page of its own makes it the one the helpers use.
export function usePage(next) {
  page = next;
}
