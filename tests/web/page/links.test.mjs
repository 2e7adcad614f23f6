// The page's tests of refused links, the link table, a 1.5 MB link, an injected script.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { test } from 'node:test';
import {
  args,
  firefox,
  pageUrl,
  scratch,
  readPng,
  browser,
  page,
  errors,
  open,
  state,
  canvasPixels,
  waitForRest,
  waitForEnd,
  assertSamePicture,
} from './harness.mjs';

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
  const { cases } = JSON.parse(fs.readFileSync(new URL('../../trace/link_cases.json', import.meta.url), 'utf8'));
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
