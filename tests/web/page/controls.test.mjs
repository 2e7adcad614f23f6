// The page's tests of "Anhalten", the scroll bars, the budget, "Rechtecke löschen".

import assert from 'node:assert/strict';
import { test } from 'node:test';
import { trace, page, open, settled, state, canvasPixels, waitForRest, assertSamePicture } from './harness.mjs';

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
