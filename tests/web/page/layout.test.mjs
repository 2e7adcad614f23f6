// The page's tests of captions, phones, full screen, axe-core, the zoom.

import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  firefox,
  trace,
  page,
  open,
  settled,
  canvasPixels,
  waitForRest,
  assertSamePicture,
  setField,
  onPhone,
  axe,
} from './harness.mjs';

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
