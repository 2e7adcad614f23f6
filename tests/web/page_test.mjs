// The page in a headless browser, Debian's Chromium (through the DevTools
// protocol) or Firefox ESR (through WebDriver BiDi), opened from file:// as a
// double-click opens it: no request leaves it, no console error, and the
// search, the links, the controls, the exports and the repetitions equal the
// tools' own output.
//
//   node page_test.mjs --browser chromium|firefox --page PAGE --trace TRACE
//                      --experiment EXPERIMENT [--screenshot PNG]
//
// The browser is started by puppeteer-core and closed by its pid, also when
// a check fails.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { test, after, before } from 'node:test';
import { pathToFileURL } from 'node:url';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const args = Object.fromEntries(
  process.argv
    .slice(2)
    .reduce((pairs, arg, i, all) => (arg.startsWith('--') ? [...pairs, [arg.slice(2), all[i + 1]]] : pairs), []),
);
for (const key of ['page', 'trace', 'experiment']) {
  if (!args[key]) throw new Error(`page_test: --${key} is missing`);
}
const firefox = args.browser === 'firefox';
if (!['chromium', 'firefox'].includes(args.browser ?? 'chromium'))
  throw new Error(`page_test: unknown --browser ${args.browser}`);
const pageUrl = pathToFileURL(path.resolve(args.page)).href;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'rechtecke-page-'));

// The pixels of an 8-bit RGB or RGBA PNG without interlacing (what the
// trace writes and the page saves), as RGBA.
function readPng(file) {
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
function trace(options) {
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
function improvements(rows) {
  const points = [];
  for (const [, generation, , total] of rows) {
    if (points.length === 0 || total < points[points.length - 1][1]) points.push([generation, total]);
  }
  const [, lastGeneration, , lastTotal] = rows[rows.length - 1];
  if (points[points.length - 1][0] !== lastGeneration) points.push([lastGeneration, lastTotal]);
  return 'run,generation,best_total\n' + points.map(([g, t]) => `1,${g},${t}\n`).join('');
}

let browser;
let page;
const leaks = [];
const errors = [];
const downloads = path.join(scratch, 'downloads');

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
async function open(query = '', tab = page) {
  await tab.goto(pageUrl + query, { waitUntil: 'load' });
  await tab.waitForFunction(
    () => !document.getElementById('create').disabled && document.getElementById('area').textContent !== '',
    { timeout: 30000 },
  );
}

// Input goes to the search's worker and its answer comes back a moment
// later: waits until `check` holds in the page (or 5 s pass), for the
// assertion that follows to see the answer.
async function settled(check, ...values) {
  await page.waitForFunction(check, { timeout: 5000 }, ...values).catch(() => {});
}

const state = () =>
  page.evaluate(() => ({
    values: [0, 1, 2, 3].map((i) => document.getElementById(`label${i}`).textContent),
    bars: [0, 1, 2, 3].map((i) =>
      Number(document.querySelector(`.bar[data-bar="${i}"]`).getAttribute('aria-valuenow')),
    ),
    area: document.getElementById('area').textContent,
    ready: document.getElementById('ready').textContent,
    red: document.getElementById('ready').className === 'red',
  }));

const canvasPixels = () =>
  page.evaluate(() => {
    const canvas = document.getElementById('picture');
    return Array.from(canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data);
  });

// A search made and at rest: until the host's first frame of a new search
// comes, the page still shows the rest before it.
async function waitForRest() {
  await page.waitForFunction(
    () =>
      /^Generation /.test(document.getElementById('search-line').textContent) &&
      document.getElementById('ready').textContent === 'Programm bereit' &&
      document.getElementById('ready').className === 'white',
    { timeout: 120000 },
  );
}

// A search made and at rest, or stopped at the budget.
async function waitForEnd() {
  await page.waitForFunction(
    () =>
      /^Generation /.test(document.getElementById('search-line').textContent) &&
      (!document.getElementById('notice').hidden || document.getElementById('ready').textContent === 'Programm bereit'),
    { timeout: 120000 },
  );
}

function assertSamePicture(pixels, picture, what) {
  assert.equal(pixels.length, picture.rgba.length, `${what}: size`);
  let differing = 0;
  for (let i = 0; i < pixels.length; ++i) differing += pixels[i] !== picture.rgba[i] ? 1 : 0;
  assert.equal(differing, 0, `${what}: ${differing} bytes differ from rechtecke-trace --png`);
}

test("the start state is the window's", async () => {
  await open();
  assert.deepEqual(await state(), {
    values: ['20', '30', '10', '1'],
    bars: [20, 30, 10, 1],
    area: '0',
    ready: 'Programm bereit',
    red: false,
  });
  const names = await page.evaluate(() => ({
    create: document.getElementById('create').textContent,
    remove: document.getElementById('delete').textContent,
    captions: [...document.querySelectorAll('[data-caption]')].map((e) => e.textContent),
    bars: [0, 1, 2, 3]
      .map((i) => document.querySelector(`.bar[data-bar="${i}"]`))
      .map((b) => [
        b.getAttribute('role'),
        b.getAttribute('aria-label'),
        b.getAttribute('aria-valuemin'),
        b.getAttribute('aria-valuemax'),
      ]),
    picture: [
      document.getElementById('picture').getAttribute('role'),
      document.getElementById('picture').getAttribute('aria-label'),
    ],
  }));
  assert.deepEqual(names, {
    create: 'Rechtecke erstellen',
    remove: 'Rechtecke löschen',
    captions: [
      'generate per Click: ',
      'Rechteckgröße:',
      'Variationsweite:',
      'Mutationsrate:',
      'min. Überlagerungsfläche:',
    ],
    bars: [
      ['scrollbar', 'generate per Click', '1', '100'],
      ['scrollbar', 'Rechteckgröße', '0', '100'],
      ['scrollbar', 'Variationsweite', '1', '100'],
      ['scrollbar', 'Mutationsrate', '0', '50'],
    ],
    picture: ['img', 'Bild'],
  });
});

test('"Rechtecke erstellen" at the start values ends at 48 with the trace\'s picture', async () => {
  const expected = trace({});
  await open();
  await page.click('#create');
  await waitForRest();
  const s = await state();
  assert.equal(s.area, '48');
  assert.equal(String(expected.rows[expected.rows.length - 1][3]), s.area);
  assertSamePicture(await canvasPixels(), expected.picture, 'start values');
  const generations = await page.evaluate(() => document.getElementById('search-line').textContent);
  assert.match(generations, new RegExp(`^Generation ${expected.rows.length} von`));
  // The curve marks every generation where the best fell: a dot each.
  const falls = expected.rows.filter(([, , , total], i) => i === 0 || total < expected.rows[i - 1][3]).length;
  const dots = await page.evaluate(() => {
    const c = document.getElementById('curve');
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let n = 0;
    // Below the legend, whose line has the dots' colour too.
    for (let i = 4 * c.width * 32; i < data.length; i += 4) {
      n += data[i] === 0x0a && data[i + 1] === 0x24 && data[i + 2] === 0x70 ? 1 : 0;
    }
    return n;
  });
  assert.ok(dots >= 5 * falls, `${dots} pixels of the dots of ${falls} falls`);
  if (args.screenshot) await page.screenshot({ path: args.screenshot, fullPage: true });
  // A finished search schedules nothing.
  const frames = await page.evaluate(
    () =>
      new Promise((resolve) => {
        let n = 0;
        const original = window.requestAnimationFrame;
        window.requestAnimationFrame = (f) => {
          ++n;
          return original(f);
        };
        setTimeout(() => {
          window.requestAnimationFrame = original;
          resolve(n);
        }, 500);
      }),
  );
  assert.equal(frames, 0, 'a finished search still schedules frames');
});

test('where no worker starts, the page says so in one line and searches on the page as the trace does', async () => {
  const expected = trace({});
  const main = page;
  page = await browser.newPage();
  try {
    await page.evaluateOnNewDocument(() => {
      window.Worker = class {
        constructor() {
          throw new DOMException('no workers from a file', 'SecurityError');
        }
      };
    });
    await open();
    assert.deepEqual(await page.$eval('#notice', (e) => [e.hidden, e.textContent]), [
      false,
      'Dieser Browser startet hier keinen Web Worker: die Suche läuft in Zeitscheiben auf der Seite und hält an, solange der Tab verborgen ist.',
    ]);
    await page.click('#create');
    await waitForRest();
    assert.equal((await state()).area, String(expected.rows[expected.rows.length - 1][3]));
    assertSamePicture(await canvasPixels(), expected.picture, 'searched on the page');
  } finally {
    await page.close();
    page = main;
  }
});

test('a link with a seed replays rechtecke-trace --seed, and the page writes that link', async () => {
  const expected = trace({ numbers: 30, size: 25, variation: 12, mutate: 2, seed: 12345 });
  await open('?numbers=30&size=25&variation=12&mutate=2&seed=12345&start');
  await waitForRest();
  const s = await state();
  assert.deepEqual(s.values, ['30', '25', '12', '2']);
  assert.equal(s.area, String(expected.rows[expected.rows.length - 1][3]));
  assertSamePicture(await canvasPixels(), expected.picture, 'seed 12345');

  // The improvements export as history.csv does.
  await page.click('#save-history');
  const csvFile = path.join(downloads, 'history.csv');
  await waitForFile(csvFile);
  assert.equal(fs.readFileSync(csvFile, 'utf8'), improvements(expected.rows));
  // The picture saves as a PNG of the same pixels.
  await page.click('#save-picture');
  const pngFile = path.join(downloads, 'rechtecke.png');
  await waitForFile(pngFile);
  assertSamePicture([...readPng(pngFile).rgba], expected.picture, 'saved PNG');

  await page.click('#copy-link');
  const link = await page.$eval('#link', (e) => e.value);
  assert.equal(link, `${pageUrl}?numbers=30&size=25&variation=12&mutate=2&seed=12345&start`);
});

test('a search goes on in a hidden tab and ends there as the trace ends it', async () => {
  const expected = trace({ numbers: 40, size: 25, variation: 12, mutate: 2, seed: 12345 });
  await open('?numbers=40&size=25&variation=12&mutate=2&seed=12345');
  await page.click('#create');
  await page.waitForFunction(() => /^Generation \d/.test(document.getElementById('search-line').textContent));
  // Another page brought to the front hides this one: no animation frame
  // comes, so the page asks for no frame until the search's last.
  const other = await browser.newPage();
  try {
    await other.bringToFront();
    await page.waitForFunction(() => document.visibilityState === 'hidden', { timeout: 5000 });
    const hiddenAt = await page.$eval('#search-line', (e) =>
      Number(e.textContent.match(/^Generation ([0-9.]+)/)[1].replace(/\./g, '')),
    );
    assert.ok(hiddenAt < 100000, `the search had ended (${hiddenAt}) before the tab was hidden`);
    // Polled by a timer: a hidden page has no animation frames.
    await page.waitForFunction(() => !document.getElementById('notice').hidden, { timeout: 120000, polling: 100 });
    assert.equal(await page.evaluate(() => document.visibilityState), 'hidden');
    assert.equal((await state()).area, String(expected.rows[expected.rows.length - 1][3]));
    assertSamePicture(await canvasPixels(), expected.picture, 'hidden tab');
  } finally {
    await other.close();
    await page.bringToFront();
  }
});

// The generation the search line shows (0 before the first).
const generationShown = () =>
  page.$eval('#search-line', (e) =>
    Number((e.textContent.match(/^Generation ([0-9.]+)/) ?? [0, '0'])[1].replace(/\./g, '')),
  );

// Until the search line shows a generation past `g`, or the search is at
// rest.
const generationPast = (g) =>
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

test('bars moved during a search: its link replays it, on the page and in rechtecke-trace --link', async () => {
  // A search that runs its whole budget: the changes come while it runs.
  await open('?numbers=40&size=25&variation=12&mutate=2&seed=12345');
  await page.click('#create');
  const generation = () =>
    page.$eval('#search-line', (e) =>
      Number((e.textContent.match(/^Generation ([0-9.]+)/) ?? [0, '0'])[1].replace(/\./g, '')),
    );
  const key = async (bar, k) => {
    await page.focus(`.bar[data-bar="${bar}"]`);
    await page.keyboard.press(k);
  };
  await page.waitForFunction(() => /^Generation [0-9.]{2,}/.test(document.getElementById('search-line').textContent));
  await key(1, 'ArrowRight');
  await settled(() => document.getElementById('label1').textContent === '26');
  const first = await generation();
  await generationPast(first + 50);
  await key(2, 'ArrowRight');
  await waitForEnd();
  await page.click('#copy-link');
  const link = await page.$eval('#link', (e) => e.value);
  const changes = link.match(/&start&at=(\d+):size=26&at=(\d+):variation=13$/);
  assert.ok(changes, link);
  assert.equal(await page.evaluate(() => location.href), link, 'the address bar holds the link');
  const shown = { area: (await state()).area, pixels: await canvasPixels() };

  const png = path.join(scratch, 'link.png');
  const rows = execFileSync(args.trace, ['--link', link, '--png', png], { encoding: 'utf8', maxBuffer: 1 << 28 })
    .trim()
    .split('\n');
  assert.equal(rows[rows.length - 1].split(',')[3], shown.area);
  assertSamePicture(shown.pixels, readPng(png), 'rechtecke-trace --link');

  // Opened, the link replays the same search.
  await open(link.slice(pageUrl.length));
  await waitForEnd();
  assert.equal((await state()).area, shown.area);
  assertSamePicture(await canvasPixels(), readPng(png), 'the link opened');
  assert.equal(await page.evaluate(() => location.href), link);
});

// A link copied while paused opens where it waited: the sender's
// generation, total, population and pixels, in the page and through
// rechtecke-trace --link; a search paused on the page writes its generation
// into the address.
test('a link paused at a generation opens there, on the page and in rechtecke-trace --link', async () => {
  const link = 'numbers=30&size=25&seed=99&start&at=40:mutate=6&speed=100&paused=205';
  const png = path.join(scratch, 'paused.png');
  const rows = execFileSync(args.trace, ['--link', link, '--population', '--png', png], { encoding: 'utf8' })
    .trim()
    .split('\n');
  const last = rows[rows.length - 1].split(',').map(Number);
  assert.equal(last[1], 205, 'rechtecke-trace stops at the paused generation');
  await open(`?${link}`);
  await settled(() => document.getElementById('population-line').textContent.startsWith('Generation 205:'));
  await new Promise((r) => setTimeout(r, 300));
  assert.equal(await generationShown(), 205, 'it waits at generation 205');
  assert.equal((await state()).area, String(last[3]));
  assert.deepEqual(
    (await populationShown()).map(([, total]) => total),
    last.slice(4),
    'the ten totals of generation 205',
  );
  assertSamePicture(await canvasPixels(), readPng(png), 'the paused link opened');
  assert.match(await page.evaluate(() => location.href), /&paused=205$/);

  // Paused on the page, the address holds the generation it shows.
  await open('?numbers=30&size=25&seed=99&start&speed=100');
  await generationPast(30);
  await page.click('#pause');
  await settled(() => /&paused=\d+$/.test(location.href));
  await new Promise((r) => setTimeout(r, 300));
  const shown = await generationShown();
  assert.equal(await page.evaluate(() => location.href.match(/&paused=(\d+)$/)[1]), String(shown));
});

// "Gleicher Lauf noch einmal" makes the search shown again from its start,
// its bar changes included, to the same total and pixels; a seed typed in
// starts the bars' setting from it, as rechtecke-trace --seed does; a bad
// seed is refused in the page's language and starts nothing.
test('the same run again ends as the first, and a seed typed in starts that run', async () => {
  await open('?numbers=30&size=25&variation=12&mutate=2&seed=4242&start&at=30:mutate=6');
  assert.equal(await page.$eval('#seed', (e) => e.value), '4242', 'the field shows the seed of the run');
  await waitForRest();
  const first = {
    area: (await state()).area,
    pixels: await canvasPixels(),
    link: await page.evaluate(() => location.href),
  };
  await page.click('#again');
  await settled(() => !document.getElementById('pause').disabled);
  await waitForRest();
  assert.equal((await state()).area, first.area, 'the same run ends on the same total');
  assertSamePicture(await canvasPixels(), { rgba: first.pixels }, 'the same run again');
  assert.equal(await page.evaluate(() => location.href), first.link, 'and has the same link');

  // A seed typed in: the bars' setting (mutate 6 since the change) from it.
  const expected = trace({ numbers: 30, size: 25, variation: 12, mutate: 6, seed: 777 });
  const typeSeed = async (text) => {
    await page.$eval('#seed', (e) => {
      e.value = '';
    });
    await page.type('#seed', text);
  };
  await typeSeed('777');
  await page.keyboard.press('Enter');
  await settled(() => /[?&]seed=777&start/.test(location.href));
  await waitForRest();
  assert.equal((await state()).area, String(expected.rows[expected.rows.length - 1][3]));
  assertSamePicture(await canvasPixels(), expected.picture, 'a run from the seed typed in');

  for (const [text, reason] of [
    ['12a', 'Startzustand (Seed): erwartet wird eine ganze Zahl von 0 bis 4.294.967.295, nicht „12a“'],
    ['0777', 'ohne führende Nullen'],
  ]) {
    await typeSeed(text);
    await page.click('#seed-start');
    await settled(() => document.getElementById('seed-line').textContent !== '');
    const said = await page.$eval('#seed-line', (e) => e.textContent);
    assert.ok(said.startsWith('Nicht gestartet: ') && said.includes(reason), said);
    assert.match(await page.evaluate(() => location.href), /[?&]seed=777&start/, 'nothing started');
  }
});

// A method's run at rest: finished, or stopped at the budget.
async function waitForMethodEnd() {
  await page.waitForFunction(
    () =>
      / Schritt \d/.test(document.getElementById('search-line').textContent) &&
      document.getElementById('ready').textContent !== 'Optimierung läuft ...',
    { timeout: 120000 },
  );
}

const methodShown = () =>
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

// Random search, the climber and annealing, each from three seeds, run
// live as rechtecke-trace --algorithm runs them within the page's budget:
// the same evaluations, total, history and pixels. Random search spends
// the whole budget at N 40 and stops.
test('each method runs live as rechtecke-trace --algorithm runs it, from three seeds each', async () => {
  for (const method of ['random', 'climb', 'anneal']) {
    for (const seed of [3, 11, 2027]) {
      const what = `${method} from ${seed}`;
      const csv = execFileSync(
        args.trace,
        [
          '--algorithm',
          method,
          '--numbers',
          '40',
          '--size',
          '22',
          '--seed',
          String(seed),
          '--max-evaluations',
          '1000000',
          '--png',
          path.join(scratch, `${method}-${seed}.png`),
        ],
        { encoding: 'utf8' },
      );
      const last = csv.trim().split('\n').at(-1).split(',').map(Number);
      await open(`?numbers=40&size=22&seed=${seed}&start&method=${method}`);
      await waitForMethodEnd();
      const shown = await methodShown();
      assert.equal(shown.method, method, what);
      assert.equal(shown.area, String(last[2]), `${what}: total`);
      // The last improvement ends a finished run; random search spends it all.
      assert.equal(shown.evaluations, method === 'random' ? 1000000 : last[1], `${what}: evaluations`);
      assert.equal(shown.ready, method === 'random' ? 'Suche angehalten' : 'Programm bereit', what);
      assertSamePicture(await canvasPixels(), readPng(path.join(scratch, `${method}-${seed}.png`)), what);
      if (seed === 3) {
        const file = path.join(downloads, 'history.csv');
        fs.rmSync(file, { force: true });
        await page.click('#save-history');
        await waitForFile(file);
        assert.equal(fs.readFileSync(file, 'utf8'), csv, `${what}: the history is the trace's rows`);
      }
    }
  }
});

// The choice beside the picture makes the search shown again by another
// method, on the same problem from the same start state; its words, its
// population (the layout held and the best) and its link follow.
test('the method beside the picture restarts the search shown by another method and says what it does', async () => {
  await open('?numbers=40&size=22&seed=11&start');
  await waitForRest();
  const ea = (await state()).area;
  const explainEa = await page.$eval('#method-explain', (e) => e.textContent);
  assert.match(explainEa, /zehn Anordnungen/);
  await page.select('#method', 'anneal');
  await settled(() => /&method=anneal$/.test(location.href));
  await waitForMethodEnd();
  const shown = await methodShown();
  const expected = trace({ algorithm: 'anneal', numbers: 40, size: 22, seed: 11 });
  assert.equal(shown.area, String(expected.rows.at(-1)[2]));
  assertSamePicture(await canvasPixels(), expected.picture, 'annealing chosen');
  assert.match(shown.explain, /^Simuliertes Abkühlen /);
  assert.match(shown.line, /^Schritt \d+: Anordnung 1 ist die, an der simuliertes Abkühlen gerade arbeitet/);
  assert.equal(shown.layouts.length, 2);
  assert.match(shown.layouts[0], /^Anordnung 1: Summe [0-9.]+, die gehaltene Anordnung$/);
  assert.equal(shown.layouts[1], `Anordnung 2: Summe ${shown.area}, die beste bisher`);
  assert.equal(
    await page.evaluate(() => location.search),
    '?numbers=40&size=22&variation=10&mutate=1&seed=11&start&method=anneal',
  );
  // The comparison offers the same methods.
  assert.deepEqual(
    await page.$$eval('#compare-algorithm-a option', (o) => o.map((e) => [e.value, e.textContent])),
    await page.$$eval('#method option', (o) => o.map((e) => [e.value, e.textContent])),
  );
  // Back to the window's search: its own run again.
  await page.select('#method', 'ea');
  await settled(() => !/method=/.test(location.href));
  await waitForRest();
  assert.equal((await state()).area, ea);
  assert.equal(await page.$eval('#method-explain', (e) => e.textContent), explainEa);
});

// What the bars' problem allows, as summary.csv's overlap_free_possible
// and total_lower_bound say it, following the bars.
test('the page says whether a layout without overlap exists and the least total there can be', async () => {
  for (const [query, line] of [
    [
      '?numbers=100&size=19',
      'N 100, S 19: eine Anordnung ganz ohne Überlappung gibt es, denn so viele Quadrate passen als Gitter ins Bild.',
    ],
    [
      '?numbers=100&size=20',
      'N 100, S 20: jede Anordnung hat Überlappungen, denn so viele Quadrate passen nicht als Gitter ins Bild.',
    ],
    [
      '?numbers=100&size=30',
      'N 100, S 30: jede Anordnung hat Überlappungen; zusammen sind die Quadrate größer als das Bild, so ist die Summe mindestens 199.263. Die Schwelle 100 ist nicht zu erreichen.',
    ],
  ]) {
    await open(`${query}&lang=de`);
    assert.equal(await page.$eval('#problem-line', (e) => e.textContent), line, query);
  }
  // A bar moved: the line follows at once.
  await page.focus('.bar[data-bar="1"]');
  await page.keyboard.press('Home');
  await settled(() => /S 0:/.test(document.getElementById('problem-line').textContent));
  assert.match(await page.$eval('#problem-line', (e) => e.textContent), /^N 100, S 0: eine Anordnung ganz ohne/);
});

// The guided lesson: each step opens from its link as its own setup
// opens, forward and back return to the same state, its words stand in
// both languages, and the comparing step shows the verdict.
test('the lesson: every step opens from its link, sets what its table says, and forward and back return to it', async () => {
  const lessonShown = () =>
    page.evaluate(() => ({
      bars: [0, 1, 2, 3].map((i) => document.querySelector(`.bar[data-bar="${i}"]`).getAttribute('aria-valuenow')),
      method: document.getElementById('method').value,
      speed: document.getElementById('speed').value,
      pause: document.getElementById('pause').textContent,
      title: document.getElementById('lesson-title').textContent,
      text: document.getElementById('lesson-text').textContent,
      question: document.getElementById('lesson-question').textContent,
      back: document.getElementById('lesson-back').disabled,
      next: document.getElementById('lesson-next').disabled,
      link: location.search,
    }));
  await open('?lang=de');
  const { lessons, words } = await page.evaluate(async () => {
    // An instance of its own, of the page's module code, made as the page
    // makes its own.
    const code = await fetch(`data:application/wasm;base64,${document.getElementById('wasm').textContent.trim()}`);
    const wasm = await WebAssembly.compile(await code.arrayBuffer());
    // eslint-disable-next-line no-undef
    const m = await RechteckeModule(RechteckeHost.instantiateWith(wasm));
    return { lessons: m.facts().lessons, words: { de: m.words('de'), en: m.words('en') } };
  });
  assert.ok(lessons.length >= 6, `${lessons.length} steps`);
  const steps = [];
  for (let n = 1; n <= lessons.length; ++n) {
    for (const lang of ['de', 'en'])
      for (const part of ['Title', 'Text', 'Question'])
        assert.ok(words[lang][`lesson${n}${part}`], `lesson${n}${part} in ${lang}`);
    await open(`?lesson=${n}&lang=de`);
    await settled((k) => document.getElementById('lesson-title').textContent.includes(`Schritt ${k} `), n);
    const shown = await lessonShown();
    // What its table says: the bars, the method and the time control of its link.
    await open(`?${lessons[n - 1].link}&lang=de`);
    const own = await lessonShown();
    assert.deepEqual(shown.bars, own.bars, `step ${n}: the bars`);
    assert.equal(shown.method, own.method, `step ${n}: the method`);
    assert.equal(shown.speed, own.speed, `step ${n}: the speed`);
    assert.equal(shown.pause, own.pause, `step ${n}: paused or not`);
    assert.equal(shown.link, `?lesson=${n}&lang=de`);
    assert.equal(shown.title, `Lektion, Schritt ${n} von ${lessons.length}: ${words.de[`lesson${n}Title`]}`);
    assert.equal(shown.text, words.de[`lesson${n}Text`]);
    assert.equal(shown.question, words.de[`lesson${n}Question`]);
    assert.deepEqual([shown.back, shown.next], [n === 1, n === lessons.length], `step ${n}: the way on`);
    steps.push(shown);
  }
  // The first step is the search its link makes, paused at its first generation.
  await open('?lesson=1&lang=de');
  const first = trace({ numbers: 6, size: 45, seed: 3, 'max-generations': 1 });
  assert.equal((await state()).area, String(first.rows[0][3]));
  // Forward through every step and back: each is the state its link opens.
  const settle = (n) =>
    settled((k) => document.getElementById('lesson-title').textContent.includes(`Schritt ${k} `), n);
  for (let n = 2; n <= lessons.length; ++n) {
    await page.click('#lesson-next');
    await settle(n);
    assert.deepEqual(await lessonShown(), steps[n - 1], `forward to step ${n}`);
  }
  // The comparing step: its verdict in the lesson.
  await page.waitForFunction(() => /^Urteil: /.test(document.getElementById('lesson-verdict').textContent), {
    timeout: 120000,
  });
  assert.equal(
    await page.$eval('#lesson-verdict', (e) => e.textContent),
    `Urteil: ${await page.$eval('#c-verdict', (e) => e.textContent)}`,
  );
  for (let n = lessons.length - 1; n >= 1; --n) {
    await page.click('#lesson-back');
    await settle(n);
    assert.deepEqual(await lessonShown(), steps[n - 1], `back to step ${n}`);
  }
  // Ended, the page keeps what it shows and its link is the search's again.
  await page.click('#lesson-end');
  await settled(() => document.getElementById('lesson').hidden);
  assert.equal(await page.$eval('#lesson', (e) => e.hidden), true);
  assert.match(
    await page.evaluate(() => location.search),
    /^\?numbers=6&size=45&variation=10&mutate=1&seed=3&start&paused&lang=de$/,
  );
});

// A screen reader hears the status, the generation and the total: at once
// after each step, a pause, a go-on and the end, and while the search runs
// at most every five seconds.
test('the live region announces steps, pauses and the end at once, and a running search at most every five seconds', async () => {
  await open('?numbers=30&size=25&variation=12&mutate=2&seed=4242&start&speed=10&paused');
  const announced = () => page.$eval('#announce', (e) => e.textContent);
  const expect = async (status) => {
    const { area } = await state();
    const generation = await generationShown();
    return `${status}: Generation ${generation.toLocaleString('de-DE')}, min. Überlagerungsfläche ${area}`;
  };
  await settled(() => document.getElementById('announce').textContent !== '');
  assert.equal(await announced(), await expect('Suche pausiert'));
  for (let i = 0; i < 3; ++i) {
    const before = await generationShown();
    await page.click('#step');
    await settled(
      (g) => document.getElementById('announce').textContent.includes(`Generation ${g},`),
      String(before + 1),
    );
    assert.equal(await announced(), await expect('Suche pausiert'), `after step ${i + 1}`);
  }
  assert.equal(await page.$eval('#announce', (e) => e.getAttribute('aria-live')), 'polite');
  assert.equal(await page.$eval('#area', (e) => e.getAttribute('role')), 'group');

  // Going on is said at once; then, at ten generations a second, nothing
  // more for five seconds.
  await page.evaluate(() => {
    window.announcements = [];
    new MutationObserver(() => window.announcements.push(document.getElementById('announce').textContent)).observe(
      document.getElementById('announce'),
      { childList: true, characterData: true, subtree: true },
    );
  });
  await page.click('#pause');
  await new Promise((r) => setTimeout(r, 3000));
  const said = await page.evaluate(() => window.announcements);
  assert.equal(said.length, 1, JSON.stringify(said));
  assert.match(said[0], /^Optimierung läuft/);
  assert.ok((await generationShown()) > 20, 'the search went on meanwhile');
  // The end is said at once.
  await page.select('#speed', '0');
  await waitForRest();
  await settled(() => document.getElementById('announce').textContent.startsWith('Programm bereit'));
  assert.equal(await announced(), await expect('Programm bereit'));
});

// The generation the search's line names.

// The population panel's items: [number, total, the rest of the name].
const populationShown = () =>
  page.$$eval('#population li:not([hidden])', (items) =>
    items.map((item) => {
      const [, number, total, rest] = item.getAttribute('aria-label').match(/^Anordnung (\d+): Summe ([0-9.]+), (.*)$/);
      return [Number(number), Number(total.replace(/\./g, '')), rest];
    }),
  );

test('paused and stepped by button and key, the search shows every layout as the engine scores it and ends as the trace ends it', async () => {
  const options = { numbers: 30, size: 25, variation: 12, mutate: 2, seed: 4242 };
  const expected = trace(options);
  const rows = execFileSync(
    args.trace,
    Object.entries(options)
      .flatMap(([k, v]) => [`--${k}`, String(v)])
      .concat('--population'),
    { encoding: 'utf8', maxBuffer: 1 << 28 },
  )
    .trim()
    .split('\n')
    .slice(1)
    .map((line) => line.split(',').map(Number));
  await open('?numbers=30&size=25&variation=12&mutate=2&seed=4242&start&paused');
  assert.equal(await page.$eval('#pause', (e) => e.textContent), 'Weiter');
  await new Promise((r) => setTimeout(r, 300));
  assert.equal(await generationShown(), 1, 'a paused search waits at generation 1');
  assert.deepEqual(
    await page.$eval('#ready', (e) => [e.textContent, e.className]),
    ['Suche pausiert', 'red'],
    'the status says the search waits',
  );
  const check = async (generation) => {
    await settled(
      (g) => document.getElementById('population-line').textContent.startsWith(`Generation ${g}:`),
      generation.toLocaleString('de-DE'),
    );
    const shown = await populationShown();
    const [, g, best, , ...totals] = rows[generation - 1];
    assert.equal(g, generation);
    assert.deepEqual(
      shown.map(([n, total]) => [n, total]),
      totals.map((total, i) => [i + 1, total]),
      `the ten totals of generation ${generation}`,
    );
    const bestName = shown[best][2];
    assert.ok(bestName.endsWith('die beste, wird behalten'), `generation ${generation}: ${bestName}`);
    // The line names the layout the ★ marks as the best, and the parent.
    const line = await page.$eval('#population-line', (e) => e.textContent);
    assert.ok(line.endsWith(`die beste ist Anordnung ${best + 1} und wird behalten.`), line);
    if (generation > 1) {
      assert.ok(line.includes(`Elternteil dieser Generation ist Anordnung ${rows[generation - 2][2] + 1}`), line);
    }
    if (generation === 1) {
      assert.ok(shown.every(([, , rest]) => rest.startsWith('gesät')));
    } else {
      const parent = rows[generation - 2][2];
      assert.match(shown[parent][2], /^Elternteil/);
      // Each child says its difference to the parent's total, in words and
      // in its caption.
      const captions = await page.$$eval('#population li .layout-caption', (c) => c.map((e) => e.textContent));
      shown.forEach(([n, total, rest], i) => {
        if (i === parent) return;
        const d = total - shown[parent][1];
        const amount = Math.abs(d).toLocaleString('de-DE');
        const words =
          d > 0
            ? `${amount} mehr als der Elternteil`
            : d < 0
              ? `${amount} weniger als der Elternteil`
              : 'so viel wie der Elternteil';
        assert.ok(rest.includes(words), `layout ${n}: ${rest}`);
        assert.ok(captions[i].includes(`(${d > 0 ? '+' : d < 0 ? '−' : '±'}${amount})`), captions[i]);
      });
      // Shifted squares are drawn with their outline in the parent, in
      // white; the parent has none.
      const white = await page.$$eval('#population li canvas', (canvases) =>
        canvases.map((c) => {
          const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
          let n = 0;
          // Whitish: no square's colour (red, yellow, green) nor the black.
          for (let k = 0; k < data.length; k += 4) n += Math.min(data[k], data[k + 1], data[k + 2]) > 150 ? 1 : 0;
          return n;
        }),
      );
      assert.equal(white[parent], 0, 'the parent has no line');
      assert.ok(white.filter((n, i) => i !== parent && n > 0).length >= 5, `white pixels: ${white}`);
      assert.ok(
        shown.every(([, , rest], i) => i === parent || rest.startsWith(`Kind von Anordnung ${parent + 1}`)),
        JSON.stringify(shown),
      );
    }
  };
  await check(1);
  for (let generation = 2; generation <= 26; ++generation) {
    if (generation % 2 === 0) {
      await page.click('#step');
    } else {
      // Where no control has the focus.
      await page.evaluate(() => document.activeElement?.blur());
      await page.keyboard.press('ArrowRight');
    }
    await check(generation);
  }
  await new Promise((r) => setTimeout(r, 200));
  assert.equal(await generationShown(), 26, 'a step makes exactly one generation');
  assert.match(
    await page.evaluate(() => location.href),
    /&paused=26$/,
    'the address keeps the pause and its generation',
  );

  // Space goes on: the same end as the trace's, total and pixels.
  await page.evaluate(() => document.activeElement?.blur());
  await page.keyboard.press(' ');
  await waitForRest();
  assert.equal((await state()).area, String(expected.rows[expected.rows.length - 1][3]));
  assert.equal(await generationShown(), expected.rows.length);
  assertSamePicture(await canvasPixels(), expected.picture, 'paused and stepped');
  assert.doesNotMatch(await page.evaluate(() => location.href), /paused/);
});

// The page's build scores with a loop of its own (eight pairs at a time over
// padded edge arrays): every layout's total equals the desktop's, from one
// square to a hundred, for rows of every length modulo eight, from squares
// of one pixel to squares of 201 that overlap nearly whole.
test('every layout scores as in rechtecke-trace, from one square to a hundred and from S 0 to 100', async () => {
  const settings = [
    { numbers: 1, size: 30, variation: 10, mutate: 1, seed: 1 },
    { numbers: 2, size: 100, variation: 100, mutate: 50, seed: 2 },
    { numbers: 9, size: 55, variation: 3, mutate: 0, seed: 3 },
    { numbers: 17, size: 0, variation: 1, mutate: 5, seed: 4 },
    { numbers: 63, size: 7, variation: 20, mutate: 10, seed: 5 },
    { numbers: 100, size: 100, variation: 50, mutate: 50, seed: 6 },
  ];
  const generations = 3;
  for (const options of settings) {
    const flags = Object.entries(options).flatMap(([k, v]) => [`--${k}`, String(v)]);
    const rows = execFileSync(args.trace, [...flags, '--population', '--max-generations', String(generations)], {
      encoding: 'utf8',
    })
      .trim()
      .split('\n')
      .slice(1)
      .map((line) => line.split(',').map(Number));
    const query = Object.entries(options)
      .map(([k, v]) => `${k}=${v}`)
      .join('&');
    await open(`?${query}&start&paused`);
    for (let generation = 1; generation <= Math.min(generations, rows.length); ++generation) {
      if (generation > 1) await page.click('#step');
      await settled(
        (g) => document.getElementById('population-line').textContent.startsWith(`Generation ${g}:`),
        String(generation),
      );
      assert.deepEqual(
        (await populationShown()).map(([, total]) => total),
        rows[generation - 1].slice(4),
        `${JSON.stringify(options)}: the ten totals of generation ${generation}`,
      );
    }
  }
});

test('speed=10 makes about ten generations a second', async () => {
  await open('?numbers=100&size=100&start&speed=10');
  assert.equal(await page.$eval('#speed', (e) => e.value), '10');
  await page.waitForFunction(() => /^Generation [2-9]/.test(document.getElementById('search-line').textContent));
  const from = await generationShown();
  const started = Date.now();
  await new Promise((r) => setTimeout(r, 2000));
  const made = (await generationShown()) - from;
  const rate = (made * 1000) / (Date.now() - started);
  assert.ok(rate > 5 && rate < 15, `${made} generations in 2 s`);
  // As fast as possible again.
  await page.select('#speed', '0');
  await generationPast(from + made + 200);
  await page.click('#delete');
});

// The keys of the words' table that the page's template and scripts use:
// data-word attributes and say('key') calls, and the bars' keys made from
// their index.
function keysUsed() {
  const web = path.join(path.dirname(new URL(import.meta.url).pathname), '..', '..', 'web');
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
const pageWords = () =>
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

test('German and English: every key in both, the chosen language throughout, numbers as it writes them', async () => {
  await open('?lang=en');
  const used = keysUsed();
  const tables = await page.evaluate(async () => {
    // An instance of its own, of the page's module code, made as the page
    // makes its own.
    const code = await fetch(`data:application/wasm;base64,${document.getElementById('wasm').textContent.trim()}`);
    const wasm = await WebAssembly.compile(await code.arrayBuffer());
    // eslint-disable-next-line no-undef
    const m = await RechteckeModule(RechteckeHost.instantiateWith(wasm));
    return { de: m.words('de'), en: m.words('en') };
  });
  assert.deepEqual(Object.keys(tables.de).sort(), Object.keys(tables.en).sort(), 'the same keys in both languages');
  for (const key of used) {
    assert.ok(tables.de[key] && tables.en[key], `"${key}" is used but missing in a language`);
  }

  // English: at the start, during a search with the population open, and
  // with repetitions' results; no German but the program's name.
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
  const german = Object.entries(tables.de)
    .filter(([key, text]) => text !== tables.en[key])
    .flatMap(([, text]) => text.split(/\{\w+\}/))
    .map((part) => part.trim())
    .filter((part) => part.length >= 4 && !/^[\d\W]+$/.test(part))
    // Words both languages share ("Generation", "Zoom", "Seed").
    .filter((part) => !Object.values(tables.en).some((text) => text.includes(part)));
  const checkEnglish = async (when) => {
    const text = await pageWords();
    assert.doesNotMatch(text, /[äöüÄÖÜß„]/, `${when}: a German letter or quote`);
    for (const part of german) assert.ok(!text.includes(part), `${when}: German "${part}" on the English page`);
  };
  await checkEnglish('start');
  assert.match(await page.$eval('#search-line', (e) => e.textContent), /^Start state \(seed\) of the next search: 0$/);
  await page.click('#create');
  await page.waitForFunction(
    () =>
      /^Generation /.test(document.getElementById('search-line').textContent) &&
      document.getElementById('ready').textContent === 'Ready',
    { timeout: 120000 },
  );
  assert.match(await page.$eval('#search-line', (e) => e.textContent), /^Generation \d+ of at most 100,000, /);
  assert.equal(await page.$eval('#ready', (e) => e.textContent), 'Ready');
  assert.equal(await page.$eval('#population-panel', (e) => e.open), true);
  await checkEnglish('after a search');
  await page.$eval('#repeat', (el) => {
    el.value = '10';
  });
  await page.click('#repeat-run');
  await page.waitForFunction(() => !document.getElementById('repeat-table').hidden, { timeout: 120000 });
  assert.match(await page.$eval('#r-setting', (e) => e.textContent), /^N 20, S 30, V 10, M 1; seed 0$/);
  await checkEnglish('with the results of repetitions');
  await page.click('#compare-run');
  await page.waitForFunction(() => !document.getElementById('compare-results').hidden, { timeout: 120000 });
  assert.match(
    await page.$eval('#c-verdict', (e) => e.textContent),
    /^(These runs cannot tell A and B apart|[AB] needs fewer generations) \(p [=<] 0\.\d+\)\.$/,
  );
  await checkEnglish('with a comparison');
  await page.select('#method', 'anneal');
  await page.waitForFunction(
    () => /^simulated annealing: step \d/.test(document.getElementById('search-line').textContent),
    { timeout: 120000 },
  );
  await checkEnglish('with annealing');
  await page.select('#method', 'ea');
  await settled(() => /^Generation /.test(document.getElementById('search-line').textContent));

  // The switch: German throughout, and the address names it.
  await page.select('#language', 'de');
  await settled(() => location.href.endsWith('&lang=de'));
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'de');
  assert.equal(await page.$eval('#create', (e) => e.textContent), 'Rechtecke erstellen');
  assert.equal(await page.$eval('#ready', (e) => e.textContent), 'Programm bereit');
  assert.match(await page.$eval('#r-setting', (e) => e.textContent), /^N 20, S 30, V 10, M 1; Seed \d+$/);
  assert.match(await page.$eval('#c-setting-b', (e) => e.textContent), /^N 20, S 30, V 20, M 3; Seed \d+$/);
  assert.match(await page.evaluate(() => location.href), /&lang=de$/);
  // Without lang the browser's language holds: German here.
  await open();
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'de');
});

// A download is whole once its file has bytes and no partial file stands
// beside it (Firefox first makes an empty file and fills NAME.part).
async function waitForFile(file) {
  const whole = () =>
    fs.existsSync(file) &&
    fs.statSync(file).size > 0 &&
    !fs.readdirSync(path.dirname(file)).some((name) => name.endsWith('.part'));
  for (let i = 0; i < 100 && !whole(); ++i) await new Promise((r) => setTimeout(r, 100));
  assert.ok(whole(), `${path.basename(file)} was not saved`);
}

test('a bad link is refused as a whole, its fault named, and the page starts as the window does', async () => {
  const cases = [
    ['?numbers=010&start', "numbers: expected an integer from 1 to 100 without leading zeros, got '010'"],
    ['?mutate=51', "mutate: expected an integer from 0 to 50, got '51'"],
    ['?seed=1&numbers=30&seed=2', 'seed: given twice'],
    ['?numbers=30&colour=red&start', "unknown key 'colour'"],
    ['?start=0', "start: takes no value, got 'start=0'"],
    [`?seed=${'9'.repeat(40)}`, `seed: expected an integer from 0 to 4294967295, got '${'9'.repeat(24)}…'`],
    ['?start&at=20:size=20&at=10:size=5', 'at: changes come in the order of their generations, got 10 after 20'],
  ];
  for (const [query, reason] of cases) {
    await open(query);
    assert.deepEqual(
      await state(),
      {
        values: ['20', '30', '10', '1'],
        bars: [20, 30, 10, 1],
        area: '0',
        ready: 'Programm bereit',
        red: false,
      },
      query,
    );
    const notice = await page.$eval('#notice', (e) => e.textContent);
    assert.ok(notice.startsWith(`Link nicht übernommen: ${reason}`), `${query}: ${notice}`);
  }
});

// The links that page and trace must read alike (tests/trace/link_cases.json,
// which the trace's own test runs too): the same verdict and, refused, the
// same reason, word for word.
test('every link of the table gets the verdict and the reason that rechtecke-trace --link gives it', async () => {
  const { cases } = JSON.parse(fs.readFileSync(new URL('../trace/link_cases.json', import.meta.url), 'utf8'));
  const traced = (link) => {
    try {
      return { code: 0, out: execFileSync(args.trace, ['--link', link, '--summary'], { encoding: 'utf8' }), err: '' };
    } catch (e) {
      return { code: e.status, out: e.stdout, err: e.stderr };
    }
  };
  for (const c of cases) {
    const t = traced(c.link);
    await open(c.link);
    if (c.verdict === 'refused') {
      assert.deepEqual([t.code, t.err], [2, `rechtecke-trace: --link: ${c.reason}\n`], `trace: ${c.what}`);
      const notice = await page.$eval('#notice', (e) => e.textContent);
      assert.equal(notice, `Link nicht übernommen: ${c.reason}.`, `page: ${c.what}`);
      assert.deepEqual((await state()).bars, [20, 30, 10, 1], `page: ${c.what}: the start values`);
      continue;
    }
    assert.equal(await page.$eval('#notice', (e) => e.hidden), true, `page: ${c.what}: no notice`);
    if (c.verdict === 'no search') {
      assert.deepEqual([t.code, t.err], [2, `rechtecke-trace: --link: ${c.reason}\n`], `trace: ${c.what}`);
      const s = await state();
      assert.deepEqual([s.bars, s.area, s.ready], [c.bars, '0', 'Programm bereit'], `page: ${c.what}`);
      continue;
    }
    assert.equal(t.code, 0, `trace: ${c.what}: ${t.err}`);
    await waitForRest();
    const s = await state();
    assert.deepEqual(s.bars, c.bars, `page: ${c.what}: the bars at the end`);
    assert.equal(s.area, t.out.trim().split('\n')[1].split(',')[2], `page: ${c.what}: the trace's total`);
    // The page's own link keeps every change the link named.
    const changes = (address) => new URL(address).searchParams.getAll('at');
    assert.deepEqual(changes(await page.evaluate(() => location.href)), changes(pageUrl + c.link), c.what);
  }
});

// A search of 100,000 generations at N 100 whose mutation rate changes at
// every generation for the first `count`: the page replays it from its
// address and holds it there as its own link, which rechtecke-trace
// --link-file replays to the same total and pixels. Firefox takes no
// address over 1 MiB (its network.standard-url.max-length), so it gets a
// shorter one.
test('a link of 1.5 MB that the page made replays through rechtecke-trace --link-file', async () => {
  const count = firefox ? 55000 : 85000;
  let query = '?numbers=100&size=15&seed=3&start';
  for (let g = 2; g < 2 + count; ++g) query += `&at=${g}:mutate=${1 + (g % 2)}`;
  await open(query);
  await waitForEnd();
  const made = await page.evaluate(() => location.href);
  assert.ok(made.length > (firefox ? 950000 : 1500000), `${made.length} bytes`);
  const shown = { area: (await state()).area, pixels: await canvasPixels() };
  const file = path.join(scratch, 'long-link.txt');
  fs.writeFileSync(file, made);
  const png = path.join(scratch, 'long-link.png');
  const summary = execFileSync(args.trace, ['--link-file', file, '--summary', '--png', png], { encoding: 'utf8' });
  assert.equal(summary.trim().split('\n')[1].split(',')[2], shown.area);
  assertSamePicture(shown.pixels, readPng(png), 'rechtecke-trace --link-file');
});

// A script standing in for an injection, run at the page's load without a
// user's click: the policy blocks the form, the browser's popup blocker the
// window, and nothing reaches a server on 127.0.0.1.
test('a form and window.open from an injected script reach no server', async () => {
  const hits = [];
  const server = http.createServer((request, response) => {
    hits.push(request.url);
    response.end('caught');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const target = `http://127.0.0.1:${server.address().port}`;
  const { identifier } = await page.evaluateOnNewDocument((target) => {
    addEventListener('load', () => {
      const form = document.createElement('form');
      form.action = `${target}/form`;
      form.method = 'post';
      document.body.append(form);
      try {
        form.submit();
      } catch {
        // Firefox throws where the policy blocks it.
      }
      window.open(`${target}/open`);
    });
  }, target);
  try {
    const before = errors.length;
    const windows = (await browser.pages()).length;
    await open();
    await new Promise((resolve) => setTimeout(resolve, 1500));
    // The browser reports the blocked form on the console: not the page's
    // own error.
    assert.ok(
      errors.slice(before).every((e) => /form-action/.test(e)),
      errors.slice(before).join('\n'),
    );
    errors.splice(before);
    assert.deepEqual(hits, []);
    assert.equal((await browser.pages()).length, windows, 'no window opened');
  } finally {
    await page.removeScriptToEvaluateOnNewDocument(identifier);
    server.close();
  }
});

// Pause and go on only while a search runs: before one and after its end
// the button is not offered, and the address gains no pause.
test('"Anhalten" is offered only while a search runs', async () => {
  const offered = () => page.$eval('#pause', (e) => !e.disabled);
  await open();
  assert.equal(await offered(), false, 'before any search');
  await open('?start&speed=1');
  await settled(() => !document.getElementById('pause').disabled);
  assert.equal(await offered(), true, 'during a search');
  await open('?start');
  await waitForRest();
  assert.equal(await offered(), false, 'after the search ended');
  await page.keyboard.press(' ');
  await settled(() => location.href.includes('paused'));
  assert.equal(await page.evaluate(() => location.href.includes('paused')), false, 'Space paused nothing');
});

test("the scroll bars follow the window's position rules", async () => {
  await open();
  const key = async (bar, ...keys) => {
    await page.focus(`.bar[data-bar="${bar}"]`);
    for (const k of keys) await page.keyboard.press(k);
  };
  const cases = [
    // bar, keys, value after
    [0, ['End'], 100],
    [0, ['ArrowRight'], 100],
    [0, ['Home'], 1],
    [0, ['ArrowLeft'], 1],
    [0, ['PageDown', 'PageDown'], 11],
    [0, ['PageUp'], 6],
    [3, ['Home', 'ArrowLeft'], 0],
    [3, ['ArrowUp', 'ArrowDown', 'ArrowDown'], 2],
    [1, ['Home'], 0],
  ];
  const barAt = (bar, value) =>
    settled(
      (b, v) => document.querySelector(`.bar[data-bar="${b}"]`).getAttribute('aria-valuenow') === String(v),
      bar,
      value,
    );
  for (const [bar, keys, value] of cases) {
    await key(bar, ...keys);
    await barAt(bar, value);
    const s = await state();
    assert.equal(s.bars[bar], value, `bar ${bar} after ${keys.join(' ')}`);
    assert.equal(s.values[bar], String(value), `label ${bar} after ${keys.join(' ')}`);
  }
  // The wheel: a notch away from the user is a step towards Min, half a
  // notch nothing until the other half comes.
  const mutate = await (await page.$('.bar[data-bar="3"]')).boundingBox();
  await page.mouse.move(mutate.x + mutate.width / 2, mutate.y + mutate.height / 2);
  await page.mouse.wheel({ deltaY: -100 });
  await barAt(3, 1);
  assert.equal((await state()).bars[3], 1, 'a notch of the wheel away from the user');
  await page.mouse.wheel({ deltaY: 50 });
  await page.mouse.wheel({ deltaY: 50 });
  await barAt(3, 2);
  assert.equal((await state()).bars[3], 2, 'the wheel');

  // Dragging the thumb to the right end reaches Max - 2 only; the arrow
  // button then reaches Max.
  const thumb = await page.$('.bar[data-bar="0"] .thumb');
  const box = await thumb.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + 500, box.y + box.height / 2, { steps: 5 });
  await page.mouse.up();
  await barAt(0, 98);
  assert.equal((await state()).bars[0], 98);
  const arrow = await (await page.$('.bar[data-bar="0"] .arrow.add')).boundingBox();
  for (let i = 0; i < 3; ++i) await page.mouse.click(arrow.x + 8, arrow.y + 8);
  await barAt(0, 100);
  assert.equal((await state()).bars[0], 100);

  // Tab runs in the window's order.
  await page.focus('#create');
  const order = [];
  for (let i = 0; i < 6; ++i) {
    order.push(await page.evaluate(() => document.activeElement.id || `bar${document.activeElement.dataset.bar}`));
    await page.keyboard.press('Tab');
  }
  assert.deepEqual(order, ['create', 'delete', 'bar0', 'bar3', 'bar2', 'bar1']);
});

test('a search that spends its budget unfinished stops and says so, as the trace ends it', async () => {
  const expected = trace({ numbers: 40, size: 25, variation: 12, mutate: 2, seed: 12345 });
  assert.equal(expected.rows.length, 100000);
  await open('?numbers=40&size=25&variation=12&mutate=2&seed=12345&start');
  await page.waitForFunction(() => !document.getElementById('notice').hidden, { timeout: 120000 });
  assert.match(
    await page.$eval('#notice', (e) => e.textContent),
    /^Nach 100\.000 Generationen nicht fertig: angehalten\. „Rechtecke erstellen“ beginnt neu\.$/,
  );
  const s = await state();
  assert.equal(s.area, String(expected.rows[expected.rows.length - 1][3]));
  assert.deepEqual([s.ready, s.red], ['Suche angehalten', false], 'the status says the search stopped');
  assertSamePicture(await canvasPixels(), expected.picture, 'budget spent');
  // "Rechtecke erstellen" starts it anew.
  await page.click('#create');
  await settled(() => document.getElementById('notice').hidden);
  assert.equal(await page.$eval('#notice', (e) => e.hidden), true);
});

test('"Rechtecke löschen" follows the window\'s rules', async () => {
  const black = (pixels, frame) => {
    // The frame's colour on the edge, black inside.
    const at = (x, y) => pixels.slice((y * 409 + x) * 4, (y * 409 + x) * 4 + 4).join(',');
    return at(0, 0) === frame && at(200, 200) === '0,0,0,255' && at(408, 392) === frame;
  };
  // Right after start: wholly black, status and total as they were.
  await open();
  await page.click('#delete');
  await settled(() => document.getElementById('picture').getContext('2d').getImageData(0, 0, 1, 1).data[3] === 255);
  assert.deepEqual(await state(), {
    values: ['20', '30', '10', '1'],
    bars: [20, 30, 10, 1],
    area: '0',
    ready: 'Programm bereit',
    red: false,
  });
  assert.ok(black(await canvasPixels(), '0,0,0,255'));

  // During an endless search: it stops, the status still says it runs.
  await page.focus('.bar[data-bar="0"]');
  await page.keyboard.press('End');
  await page.focus('.bar[data-bar="1"]');
  await page.keyboard.press('End');
  await settled(() => document.getElementById('label1').textContent === '100');
  await page.click('#create');
  await page.waitForFunction(() => /^Generation \d{2,}/.test(document.getElementById('search-line').textContent));
  await page.click('#delete');
  await settled(() => document.getElementById('area').textContent === '0');
  await new Promise((r) => setTimeout(r, 300));
  // Nothing runs after a delete, and the status says so.
  const s = await state();
  assert.equal(s.area, '0');
  assert.equal(s.ready, 'Programm bereit');
  assert.equal(s.red, false);
  assert.ok(black(await canvasPixels(), '0,128,0,255'), 'black with a green frame');
  const running = await page.evaluate(() => document.getElementById('search-line').textContent);
  assert.match(running, /^Startzustand/);
});

test("repetitions over the machine's workers equal rechtecke-experiment --jobs 2", async () => {
  const out = path.join(scratch, 'experiment');
  execFileSync(args.experiment, ['--numbers', '16', '--repeat', '20', '--seed', '7', '--out', out, '--jobs', '2'], {
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  const [header, row] = fs.readFileSync(path.join(out, 'summary.csv'), 'utf8').trim().split('\n');
  const e = Object.fromEntries(header.split(',').map((name, i) => [name, row.split(',')[i]]));

  await open();
  await page.focus('.bar[data-bar="0"]');
  for (let i = 0; i < 4; ++i) await page.keyboard.press('ArrowLeft');
  await settled(() => document.getElementById('label0').textContent === '16');
  await page.$eval('#repeat', (el) => {
    el.value = '20';
  });
  await page.$eval('#repeat-seed', (el) => {
    el.value = '7';
  });
  await page.click('#repeat-run');
  await page.waitForFunction(() => !document.getElementById('repeat-table').hidden, { timeout: 120000 });

  // The table as the summary's figures read in German.
  const de = (v, digits) => Number(v).toLocaleString('de-DE', { maximumFractionDigits: digits });
  const pct = (v) => `${de(Number(v) * 100, 1)} %`;
  const num = (v) =>
    v === 'inf' ? `∞ (${Number(e.finished) === 0 ? 'kein Lauf fertig' : 'nicht alle Läufe fertig'})` : de(v, 1);
  // A bound beside an infinite estimate is ∞ alone: the estimate said why.
  const end = (v, estimate) => (v === 'inf' && estimate === 'inf' ? '∞' : num(v));
  const table = await page.evaluate(() =>
    ['r-setting', 'r-success', 'r-ert', 'r-median'].map((id) => document.getElementById(id).textContent),
  );
  assert.deepEqual(table, [
    'N 16, S 30, V 10, M 1; Seed 7',
    `${pct(e.success_rate)} (${e.finished} von ${e.runs}; 95-%-Intervall ${pct(e.success_low)} bis ${pct(e.success_high)})`,
    `${num(e.ert)} (95-%-Bootstrap-Intervall ${end(e.ert_low, e.ert)} bis ${end(e.ert_high, e.ert)})`,
    `${num(e.generations_all_median)} (Intervall mindestens 95 %: ${end(e.generations_all_low, e.generations_all_median)} bis ${end(e.generations_all_high, e.generations_all_median)})`,
  ]);
  assert.equal(await page.$eval('#repeat-line', (el) => el.textContent), `20 Läufe, Summe ≤ 100 in ${e.finished}.`);

  // Its IOHprofiler zip is the experiment tool's, byte for byte: every run
  // and its history.
  execFileSync(args.experiment, ['export', '--format', 'iohprofiler', '--zip', '--out', `${out}-ioh`, out], {
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  await page.click('#repeat-export');
  const zipFile = path.join(downloads, 'rechtecke-iohprofiler.zip');
  await waitForFile(zipFile);
  assert.ok(fs.readFileSync(zipFile).equals(fs.readFileSync(`${out}-ioh.zip`)), "the page's zip differs");

  // K out of range is refused in a line, and nothing starts.
  await page.$eval('#repeat', (el) => {
    el.value = '5';
  });
  await page.click('#repeat-run');
  assert.equal(
    await page.$eval('#repeat-line', (el) => el.textContent),
    'Nicht gestartet: Wiederholungen: erwartet wird eine ganze Zahl von 10 bis 1.000, nicht „5“.',
  );

  // Cancelled, the runs made so far are kept and shown: runs of N 60, S 15
  // take a while each.
  await page.focus('.bar[data-bar="0"]');
  await page.keyboard.press('End');
  for (let i = 0; i < 8; ++i) await page.keyboard.press('PageUp');
  await page.focus('.bar[data-bar="1"]');
  for (let i = 0; i < 3; ++i) await page.keyboard.press('PageUp');
  await settled(
    () =>
      document.getElementById('label0').textContent === '60' && document.getElementById('label1').textContent === '15',
  );
  await page.$eval('#repeat', (el) => {
    el.value = '1000';
  });
  await page.click('#repeat-run');
  await page.waitForFunction(
    () => /^[1-9][0-9.]* von 1\.000 Läufen, noch etwa/.test(document.getElementById('repeat-line').textContent),
    { timeout: 60000 },
  );
  // The search's worker and one for each processor.
  const cores = await page.evaluate(() => navigator.hardwareConcurrency);
  for (let i = 0; i < 50 && page.workers().length < 1 + cores; ++i) await new Promise((r) => setTimeout(r, 100));
  assert.equal(page.workers().length, 1 + cores, `workers for ${cores} processors`);
  await page.click('#repeat-run');
  const line = await page.$eval('#repeat-line', (el) => el.textContent);
  const made = line.match(/^Abgebrochen nach ([0-9.]+) von 1\.000 Läufen\.$/);
  assert.ok(made, line);
  assert.match(await page.$eval('#r-success', (el) => el.textContent), new RegExp(` von ${made[1]}; `));
  assert.equal(await page.$eval('#repeat-table', (el) => el.hidden), false);
  await new Promise((r) => setTimeout(r, 300));
  assert.equal(page.workers().length, 1, "the repetitions' workers ended with them");
});

// A CSV file of the experiment tool as objects by column.
function csvRows(file) {
  const [header, ...rows] = fs.readFileSync(file, 'utf8').trim().split('\n');
  const names = header.split(',');
  return rows.map((row) => Object.fromEntries(row.split(',').map((v, i) => [names[i], v])));
}

const setField = (id, value) =>
  page.$eval(
    `#${id}`,
    (el, v) => {
      el.value = v;
    },
    value,
  );

test('comparing two settings gives the figures of rechtecke-experiment --variation --mutate for the pair', async (t) => {
  const out = path.join(scratch, 'compare');
  execFileSync(
    args.experiment,
    [
      '--numbers',
      '16',
      '--variation',
      '10,20',
      '--mutate',
      '1,3',
      '--repeat',
      '20',
      '--seed',
      '7',
      '--out',
      out,
      '--jobs',
      '2',
    ],
    { stdio: ['ignore', 'ignore', 'inherit'] },
  );
  const summary = csvRows(path.join(out, 'summary.csv'));
  const of = (v, mutate) => summary.find((r) => r.variation === v && r.mutate === mutate);
  const [a, b] = [of('10', '1'), of('20', '3')];
  const c = csvRows(path.join(out, 'comparison.csv')).find(
    (r) => r.variation === '20' && r.mutate === '3' && r.other_variation === '10' && r.other_mutate === '1',
  );
  assert.ok(a && b && c, 'the tool wrote both settings and their comparison');

  await open();
  await page.focus('.bar[data-bar="0"]');
  for (let i = 0; i < 4; ++i) await page.keyboard.press('ArrowLeft');
  await settled(() => document.getElementById('label0').textContent === '16');
  await setField('repeat', '20');
  await setField('repeat-seed', '7');
  // Refused fields say why, and nothing starts.
  for (const [variation, mutate, line] of [
    ['10', '1', 'Nicht gestartet: B ist dieselbe Einstellung wie A.'],
    ['500', '1', 'Nicht gestartet: Variationsweite: erwartet wird eine ganze Zahl von 1 bis 100, nicht „500“.'],
    [
      '20',
      '03',
      'Nicht gestartet: Mutationsrate: erwartet wird eine ganze Zahl von 0 bis 50 ohne führende Nullen, nicht „03“.',
    ],
  ]) {
    await setField('compare-variation', variation);
    await setField('compare-mutate', mutate);
    await page.click('#compare-run');
    assert.equal(await page.$eval('#compare-line', (el) => el.textContent), line);
    assert.equal(await page.$eval('#compare-results', (el) => el.hidden), true);
  }
  await setField('compare-variation', '20');
  await setField('compare-mutate', '3');
  await page.click('#compare-run');
  await page.waitForFunction(() => !document.getElementById('compare-results').hidden, { timeout: 120000 });

  // The figures as the tool's files hold them, in German.
  const de = (v, digits) => Number(v).toLocaleString('de-DE', { maximumFractionDigits: digits });
  const pct = (v) => `${de(Number(v) * 100, 1)} %`;
  const num = (v, finished) =>
    v === 'inf' ? `∞ (${Number(finished) === 0 ? 'kein Lauf fertig' : 'nicht alle Läufe fertig'})` : de(v, 1);
  const end = (v, estimate, finished) => (v === 'inf' && estimate === 'inf' ? '∞' : num(v, finished));
  const side = (e) => [
    `${pct(e.success_rate)} (${e.finished} von ${e.runs}; 95-%-Intervall ${pct(e.success_low)} bis ${pct(e.success_high)})`,
    `${num(e.ert, e.finished)} (95-%-Bootstrap-Intervall ${end(e.ert_low, e.ert, e.finished)} bis ${end(e.ert_high, e.ert, e.finished)})`,
  ];
  // What the comparison shows: the costs' name, both settings, their
  // figures, the test, the ratio and the verdict.
  const comparisonShown = () =>
    page.evaluate(() =>
      [
        'c-ert-name',
        'c-setting-a',
        'c-setting-b',
        'c-success-a',
        'c-ert-a',
        'c-success-b',
        'c-ert-b',
        'c-test',
        'c-ratio',
        'c-verdict',
      ].map((id) => document.getElementById(id).textContent),
    );
  const shown = (await comparisonShown()).slice(1);
  const p = Number(c.p_value) < 0.001 ? '< 0,001' : `= ${de(c.p_value, 3)}`;
  const finished = Math.min(Number(a.finished), Number(b.finished));
  const verdict =
    Number(c.p_value) >= 0.05
      ? `Diese Läufe können A und B nicht unterscheiden (p ${p}).`
      : `${Number(c.a12) < 0.5 ? 'B' : 'A'} braucht weniger Generationen (p ${p}).`;
  assert.deepEqual(shown, [
    'N 16, S 30, V 10, M 1; Seed 7',
    'N 16, S 30, V 20, M 3; Seed 7',
    ...side(a),
    ...side(b),
    `Mann-Whitney-Test: p ${p}. A12 = ${de(c.a12, 2)} (95-%-Intervall ${de(c.a12_low, 2)} bis ${de(c.a12_high, 2)}): ` +
      'die Wahrscheinlichkeit, dass ein Lauf von A weniger Generationen braucht als einer von B.',
    `ERT von B durch ERT von A: ${num(c.ert_ratio, finished)} (95-%-Bootstrap-Intervall ${end(c.ert_ratio_low, c.ert_ratio, finished)} bis ${end(c.ert_ratio_high, c.ert_ratio, finished)}).`,
    verdict,
  ]);
  t.diagnostic(`the pair: p ${c.p_value}, A12 ${c.a12}, ERT ratio ${c.ert_ratio}: "${verdict}"`);
  assert.equal(await page.$eval('#compare-line', (el) => el.textContent), 'A und B, je 20 Läufe');
  // Both runtime distributions are drawn: A blue, B orange.
  const colours = await page.evaluate(() => {
    const canvas = document.getElementById('compare-ecdf');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const count = (r, g, b) => {
      let n = 0;
      for (let i = 0; i < data.length; i += 4) n += data[i] === r && data[i + 1] === g && data[i + 2] === b ? 1 : 0;
      return n;
    };
    return [count(0x1f, 0x4f, 0xbf), count(0xe0, 0x70, 0x00)];
  });
  assert.ok(colours[0] > 50 && colours[1] > 50, `the lines' pixels: ${colours}`);

  // Other methods than the window's search: costs in evaluations, as
  // rechtecke-experiment --algorithm A,B counts them, A the reference.
  const compareMethods = async (what, list, settings) => {
    const dir = path.join(scratch, `compare-${what}`);
    execFileSync(
      args.experiment,
      [
        ...['--numbers', '16', '--algorithm', list, '--max-evaluations', '1000000'],
        ...['--repeat', '20', '--seed', '7', '--out', dir, '--jobs', '2'],
      ],
      { stdio: ['ignore', 'ignore', 'inherit'] },
    );
    const [ra, rb] = csvRows(path.join(dir, 'summary.csv'));
    const pc = csvRows(path.join(dir, 'comparison.csv'))[0];
    assert.ok(
      pc.algorithm === rb.algorithm && pc.other_algorithm === ra.algorithm,
      `${what}: the tool compared the two`,
    );
    await page.click('#compare-run');
    await settled(() => document.getElementById('compare-line').textContent === 'A und B, je 20 Läufe');
    const shown = await comparisonShown();
    const pp = Number(pc.p_value) < 0.001 ? '< 0,001' : `= ${de(pc.p_value, 3)}`;
    const both = Math.min(Number(ra.finished), Number(rb.finished));
    assert.deepEqual(
      shown,
      [
        'ERT (erwartete Bewertungen bis 100)',
        ...settings,
        ...side(ra),
        ...side(rb),
        `Mann-Whitney-Test: p ${pp}. A12 = ${de(pc.a12, 2)} (95-%-Intervall ${de(pc.a12_low, 2)} bis ${de(pc.a12_high, 2)}): ` +
          'die Wahrscheinlichkeit, dass ein Lauf von A weniger Bewertungen braucht als einer von B.',
        `ERT von B durch ERT von A: ${num(pc.ert_ratio, both)} (95-%-Bootstrap-Intervall ${end(pc.ert_ratio_low, pc.ert_ratio, both)} bis ${end(pc.ert_ratio_high, pc.ert_ratio, both)}).`,
        Number(pc.p_value) >= 0.05
          ? `Diese Läufe können A und B nicht unterscheiden (p ${pp}).`
          : `${Number(pc.a12) < 0.5 ? 'B' : 'A'} braucht weniger Bewertungen (p ${pp}).`,
      ],
      what,
    );
    t.diagnostic(`${what}: p ${pc.p_value}, A12 ${pc.a12}, ERT ratio ${pc.ert_ratio}`);
  };
  await page.select('#compare-algorithm-a', 'climb');
  await page.select('#compare-algorithm-b', 'climb');
  await setField('compare-variation', '10');
  await setField('compare-mutate', '1');
  await page.click('#compare-run');
  assert.equal(
    await page.$eval('#compare-line', (el) => el.textContent),
    'Nicht gestartet: B ist dieselbe Einstellung wie A.',
  );
  await page.select('#compare-algorithm-a', 'ea');
  await setField('compare-variation', '30');
  await setField('compare-mutate', '20');
  await compareMethods('ea against climb', 'ea:variation=10:mutate=1,climb:variation=30:mutate=20', [
    'die Suche des Fensters; N 16, S 30, V 10, M 1; Seed 7',
    'Bergsteigen (1+1); N 16, S 30, V 30, M 20; Seed 7',
  ]);

  // Annealing's parameters: fields at their start values, refused out of
  // their range and order, and named where they differ from those.
  await page.select('#compare-algorithm-a', 'anneal');
  await page.select('#compare-algorithm-b', 'anneal');
  await setField('compare-variation', '10');
  await setField('compare-mutate', '1');
  assert.deepEqual(
    await page.$$eval('#compare-params-a input', (inputs) => inputs.map((i) => [i.dataset.key, i.value])),
    [
      ['start', '25'],
      ['end', '1'],
      ['halving', '10000'],
    ],
  );
  for (const [field, value, line] of [
    [
      'compare-a-end',
      '25',
      'Nicht gestartet: Endtemperatur (0: nie neu): erwartet wird eine ganze Zahl von 0 bis 24, nicht „25“.',
    ],
    [
      'compare-a-start',
      '0',
      'Nicht gestartet: Starttemperatur: erwartet wird eine ganze Zahl von 1 bis 10.000.000, nicht „0“.',
    ],
  ]) {
    await setField(field, value);
    await page.click('#compare-run');
    assert.equal(await page.$eval('#compare-line', (el) => el.textContent), line);
  }
  await setField('compare-a-end', '1');
  await setField('compare-a-start', '400');
  await compareMethods(
    'annealing from 400 against from 25',
    'anneal:start=400:variation=10:mutate=1,anneal:variation=10:mutate=1',
    [
      'simuliertes Abkühlen (start=400); N 16, S 30, V 10, M 1; Seed 7',
      'simuliertes Abkühlen; N 16, S 30, V 10, M 1; Seed 7',
    ],
  );
});

// The window's captions stay inside its panel at every width, and the
// comparison's table breaks no word in the middle, down to 360 px.
test('captions fit the panel and table cells break no word, from 360 px to 1280 px, in German', async () => {
  try {
    for (const [width, height] of [
      [360, 640],
      [1280, 800],
    ]) {
      await page.setViewport({ width, height });
      await open('?lang=de&numbers=16');
      await setField('repeat', '10');
      await page.click('#compare-run');
      await page.waitForFunction(() => !document.getElementById('compare-results').hidden, { timeout: 120000 });
      const faults = await page.evaluate(() => {
        const out = [];
        const panel = document.getElementById('form').getBoundingClientRect();
        for (const el of document.querySelectorAll('#column .caption, #column .caption span, #area, #ready')) {
          const r = el.getBoundingClientRect();
          if (r.width > 0 && (r.left < panel.left - 0.5 || r.right > panel.right + 0.5))
            out.push(`${el.id || el.className} at ${r.left}..${r.right} in ${panel.left}..${panel.right}`);
        }
        // A word split over two lines has two boxes.
        for (const cell of document.querySelectorAll('#compare-table th, #compare-table td, #compare-table caption')) {
          const walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
          for (let node = walker.nextNode(); node; node = walker.nextNode()) {
            for (const match of node.textContent.matchAll(/[^\s\-–]+/g)) {
              const range = document.createRange();
              range.setStart(node, match.index);
              range.setEnd(node, match.index + match[0].length);
              if (range.getClientRects().length > 1) out.push(`"${match[0]}" split in ${cell.id || cell.tagName}`);
            }
          }
        }
        if (document.documentElement.scrollWidth > innerWidth)
          out.push(`the page is ${document.documentElement.scrollWidth} px wide`);
        return out;
      });
      assert.deepEqual(faults, [], `${width} x ${height}`);
    }
  } finally {
    await page.setViewport({ width: 1200, height: 1000 });
  }
});

test('at 390 x 844 and 360 x 640 with touch nothing needs panning, every control is in reach, and a bar drags by touch', async (t) => {
  if (firefox) {
    t.skip("touch emulation is the DevTools protocol's");
    return;
  }
  for (const [W, H] of [
    [390, 844],
    [360, 640],
  ])
    await onPhone(W, H);
});

async function onPhone(W, H) {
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

test("full screen and the highlighted overlaps leave the canvas's pixels the trace's", async (t) => {
  const expected = trace({});
  await open();
  await page.click('#create');
  await waitForRest();
  await page.click('#highlight');
  const overlay = await page.evaluate(() => {
    const o = document.getElementById('overlay');
    const data = o.getContext('2d').getImageData(0, 0, o.width, o.height).data;
    let painted = 0;
    for (let i = 3; i < data.length; i += 4) painted += data[i] > 0 ? 1 : 0;
    return { hidden: o.hidden, painted };
  });
  assert.equal(overlay.hidden, false);
  assert.ok(overlay.painted > 0, 'the overlay shows the overlaps');
  assertSamePicture(await canvasPixels(), expected.picture, 'with the overlay');
  // The projector view at three screens: everything of the search in view,
  // the picture at least 70 % of the height, text at least 24 px and
  // controls at least 44 px at 1920 x 1080 (and in proportion), the
  // overlaps highlighted, the canvas the trace's.
  await page.click('#highlight');
  for (const [width, height] of [
    [1920, 1080],
    [1280, 720],
    [3840, 2160],
  ]) {
    await page.setViewport({ width, height });
    await page.click('#fullscreen');
    await settled(() => document.fullscreenElement?.id === 'top' && document.getElementById('form').style.zoom !== '');
    await new Promise((r) => setTimeout(r, 300)); // the curve's frame
    const view = await page.evaluate(() => {
      const zoom = (el) => {
        let z = 1;
        for (let e = el; e; e = e.parentElement) z *= Number(getComputedStyle(e).zoom || 1);
        return z;
      };
      const shown = [...document.querySelectorAll('#top *')].filter(
        (el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden',
      );
      const box = (el) => el.getBoundingClientRect();
      return {
        outside: shown
          .filter(
            (el) =>
              box(el).left < -0.5 ||
              box(el).top < -0.5 ||
              box(el).right > innerWidth + 0.5 ||
              box(el).bottom > innerHeight + 0.5,
          )
          .map((el) => el.id || el.className || el.tagName),
        parts: [
          'picture',
          'column',
          'pause',
          'step',
          'speed',
          'method',
          'language',
          'method-explain',
          'curve',
          'population',
        ].filter((id) => !shown.includes(document.getElementById(id))),
        picture: box(document.getElementById('picture')).height / innerHeight,
        text: Math.min(
          ...shown
            .filter((el) => [...el.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim()))
            .map((el) => parseFloat(getComputedStyle(el).fontSize) * zoom(el)),
        ),
        control: Math.min(
          ...shown
            .filter((el) => el.matches('button, select, summary, .bar, .check'))
            .map((el) => Math.min(box(el).width, box(el).height)),
        ),
        highlight: document.getElementById('highlight').checked,
        screen: [innerWidth, innerHeight],
      };
    });
    const what = `${width} x ${height}: ${JSON.stringify(view)}`;
    // Headless Firefox's full screen is its window's size, not the viewport's.
    const scale = Math.min(view.screen[0] / 1920, view.screen[1] / 1080);
    assert.deepEqual(view.outside, [], what);
    assert.deepEqual(view.parts, [], `${what}: parts not in view`);
    assert.ok(view.picture >= 0.7, what);
    assert.ok(view.text >= 24 * scale - 0.01, what);
    assert.ok(view.control >= 44 * scale - 0.5, what);
    assert.ok(view.highlight, `${what}: the overlaps are highlighted`);
    assertSamePicture(await canvasPixels(), expected.picture, `in the projector view at ${width} x ${height}`);
    t.diagnostic(
      `projector view ${view.screen.join(' x ')}: picture ${(100 * view.picture).toFixed(1)} % of the height, text from ${view.text.toFixed(1)} px, controls from ${view.control.toFixed(1)} px`,
    );
    await page.evaluate(() => document.exitFullscreen());
    await settled(() => document.fullscreenElement === null);
  }
  // Left, the highlight is as the user had it.
  assert.equal(await page.$eval('#highlight', (e) => e.checked), false);
  await page.setViewport({ width: 1200, height: 1000 });
});

// axe-core over the page as it stands: the violations of impact serious
// or critical, and a line of all it found.
const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
async function axe() {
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

test('axe-core finds nothing serious or critical in German and English: at the start, during a search, with the population open, with results; nothing at all in the lesson and the projector view', async (t) => {
  for (const lang of ['de', 'en']) {
    for (const [when, query] of [
      ['start', ''],
      ['during a search', '&numbers=100&size=100&start&speed=10'],
    ]) {
      await open(`?lang=${lang}${query}`);
      if (query)
        await page.waitForFunction(() =>
          /^(Generation [2-9]|Generation \d{2})/.test(document.getElementById('search-line').textContent),
        );
      assert.equal(await page.$eval('#population-panel', (e) => e.open), true, 'the population is open');
      const violations = await axe();
      t.diagnostic(
        `axe ${lang}, ${when}: ${violations.length === 0 ? 'no violation' : violations.map((v) => `${v.id} (${v.impact})`).join(', ')}`,
      );
      const grave = violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
      assert.deepEqual(grave, [], `${lang}, ${when}`);
    }
    // With the results of repetitions and of a comparison on the page
    // (of a setting whose runs are short).
    await open(`?lang=${lang}&numbers=16`);
    await page.$eval('#repeat', (el) => {
      el.value = '10';
    });
    await page.click('#repeat-run');
    await page.waitForFunction(() => !document.getElementById('repeat-table').hidden, { timeout: 120000 });
    await page.click('#compare-run');
    await page.waitForFunction(() => !document.getElementById('compare-results').hidden, { timeout: 120000 });
    const violations = await axe();
    t.diagnostic(
      `axe ${lang}, with results: ${violations.length === 0 ? 'no violation' : violations.map((v) => `${v.id} (${v.impact})`).join(', ')}`,
    );
    assert.deepEqual(
      violations.filter((v) => v.impact === 'serious' || v.impact === 'critical'),
      [],
      `${lang}, with results`,
    );
    // The lesson, and the projector view: no violation of any impact.
    await open(`?lesson=3&lang=${lang}`);
    assert.deepEqual(await axe(), [], `${lang}, in the lesson`);
    await page.setViewport({ width: 1920, height: 1080 });
    await page.click('#fullscreen');
    await settled(() => document.fullscreenElement?.id === 'top');
    assert.deepEqual(await axe(), [], `${lang}, in the projector view`);
    await page.evaluate(() => document.exitFullscreen());
    await settled(() => document.fullscreenElement === null);
    await page.setViewport({ width: 1200, height: 1000 });
  }
  await page.click('#delete');
});

test('the zoom scales the picture in whole pixels', async () => {
  await open();
  await page.select('#zoom', '2');
  const shown = await page.$eval('#picture', (e) => [
    e.getBoundingClientRect().width,
    e.getBoundingClientRect().height,
    getComputedStyle(e).imageRendering,
  ]);
  assert.deepEqual(shown, [818, 786, 'pixelated']);
});

test('no request left the page and no console error', () => {
  assert.deepEqual(leaks, []);
  assert.deepEqual(errors, []);
});
