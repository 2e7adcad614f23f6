// The page's tests of repetitions over the workers and a comparison of two settings.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { args, scratch, page, downloads, open, settled, waitForFile, csvRows, setField } from './harness.mjs';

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
