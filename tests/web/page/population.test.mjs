// The page's tests of the time control and the population panel, the scoring loop, the speed.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { test } from 'node:test';
import {
  args,
  trace,
  page,
  open,
  settled,
  state,
  canvasPixels,
  waitForRest,
  assertSamePicture,
  generationShown,
  generationPast,
  populationShown,
} from './harness.mjs';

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
