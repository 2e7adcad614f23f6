// The page's tests of random search, the climber and annealing live, the method
// choice, what the problem allows.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import {
  args,
  scratch,
  readPng,
  trace,
  page,
  downloads,
  open,
  settled,
  state,
  canvasPixels,
  waitForRest,
  assertSamePicture,
  waitForMethodEnd,
  methodShown,
  waitForFile,
} from './harness.mjs';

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
