// The page's tests of German and English.

import assert from 'node:assert/strict';
import { test } from 'node:test';
import { page, open, settled, keysUsed, pageWords } from './harness.mjs';

test('German and English: every key in both, the chosen language throughout, numbers as it writes them', async () => {
  await open('?lang=en');
  const used = keysUsed();
  const tables = await page.evaluate(async () => {
    // An instance of its own, of the page's module code, made as the page
    // makes its own.
    const code = await fetch(`data:application/wasm;base64,${document.getElementById('wasm').textContent.trim()}`);
    const wasm = await WebAssembly.compile(await code.arrayBuffer());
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
