// The page's tests of the search: the start, a run to the end, workers, links
// with a seed, a hidden tab, bars moved, a paused link, the same run again.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import {
  args,
  pageUrl,
  scratch,
  readPng,
  trace,
  improvements,
  browser,
  page,
  downloads,
  open,
  settled,
  state,
  canvasPixels,
  waitForRest,
  waitForEnd,
  assertSamePicture,
  generationShown,
  generationPast,
  populationShown,
  waitForFile,
  usePage,
} from './harness.mjs';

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
  usePage(await browser.newPage());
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
    usePage(main);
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
