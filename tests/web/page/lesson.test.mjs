// The page's tests of the guided lesson and the live region.

import assert from 'node:assert/strict';
import { test } from 'node:test';
import { trace, page, open, settled, state, waitForRest, generationShown } from './harness.mjs';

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
