// The page (rechtecke.html in headless Chromium) against the tools, in the
// same run: the wall time of three searches from the press of "Rechtecke
// erstellen" to their end (the status "Programm bereit", or the budget's
// notice) against rechtecke-trace with drawing, and K = 200 repetitions
// against rechtecke-experiment --jobs J with J the page's workers (one a
// processor). Median of REPEATS with the range, and the best of each.
// Prints figures; fails only when something does not run or the page makes
// another search.
//
//   node bench/page_bench.mjs BUILD_FOLDER [REPEATS]
//
// Needs tests/web's npm packages (bash scripts/install-deps.sh --web).

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';

const require = createRequire(new URL('../tests/web/package.json', import.meta.url));
const puppeteer = require('puppeteer-core');

const build = process.argv[2];
const repeats = Number(process.argv[3] ?? 5);
if (!build || !(repeats >= 1)) {
  console.error('usage: node bench/page_bench.mjs BUILD_FOLDER [REPEATS]');
  process.exit(2);
}
const page = path.resolve(build, 'rechtecke.html');
const traceTool = path.resolve(build, 'tools/trace/rechtecke-trace');
const experimentTool = path.resolve(build, 'tools/experiment/rechtecke-experiment');
for (const file of [page, traceTool, experimentTool]) {
  if (!fs.existsSync(file)) {
    console.error(`page_bench: ${file} is missing; build first`);
    process.exit(2);
  }
}

// Searches of 10,000 to 100,000 generations.
const settings = [
  { numbers: 60, size: 15, variation: 10, mutate: 1, seed: 3 },
  { numbers: 60, size: 15, variation: 10, mutate: 1, seed: 7 },
  { numbers: 40, size: 25, variation: 12, mutate: 2, seed: 12345 },
];
const repetitions = { numbers: 30, size: 25, variation: 12, mutate: 2, repeat: 200, seed: 1 };

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const spread = (values) => `${Math.min(...values).toFixed(2)}–${Math.max(...values).toFixed(2)}`;
const flags = (setting) => Object.entries(setting).flatMap(([k, v]) => [`--${k}`, String(v)]);

// The trace's own seconds for the search, drawing every generation as the
// page does.
function trace(setting) {
  const csv = execFileSync(traceTool, [...flags(setting), '--summary'], { encoding: 'utf8' });
  const [, generations, total, seconds] = csv.trim().split('\n')[1].split(',');
  return { generations: Number(generations), total, seconds: Number(seconds) };
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'rechtecke-bench-'));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  userDataDir: profile,
  args: [
    '--no-sandbox',
    '--disable-gpu',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ],
});

// Milliseconds from the click on `button` until the search ends (at rest,
// or at its budget) or the repetitions' table shows, measured in the page
// by a MutationObserver.
async function timed(tab, button) {
  return tab.evaluate(
    (id) =>
      new Promise((resolve) => {
        const $ = (name) => document.getElementById(name);
        const done =
          id === 'create'
            ? () => $('ready').textContent === 'Programm bereit' || !$('notice').hidden
            : () => !$('repeat-table').hidden;
        const observer = new MutationObserver(() => {
          if (done()) {
            observer.disconnect();
            resolve(performance.now() - start);
          }
        });
        observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
        const start = performance.now();
        $(id).click();
      }),
    button,
  );
}

// The page in German, whose status texts `timed` waits for, whatever the
// browser's language.
async function open(tab, query) {
  await tab.goto(`${pathToFileURL(page).href}${query ? `${query}&` : '?'}lang=de`);
  await tab.waitForFunction(
    () => !document.getElementById('create').disabled && document.getElementById('area').textContent !== '',
    { timeout: 60000 },
  );
}

try {
  const tab = await browser.newPage();
  const workers = await (async () => {
    await open(tab, '');
    return tab.evaluate(() => navigator.hardwareConcurrency);
  })();
  console.log(
    `page: ${path.basename(page)}, ${(fs.statSync(page).size / 1024).toFixed(0)} KiB; ` +
      `median of ${repeats} (range); ${workers} processors`,
  );
  console.log(
    'what                                   generations   tools s    page s   page/tools (range)   best/best',
  );
  // The ratio of the medians of pairs run one after the other, and, less
  // moved by a busy machine, the best page time over the best tools time.
  const row = (name, generations, tools, pageTimes) => {
    const ratios = pageTimes.map((t, i) => t / tools[i]);
    const best = Math.min(...pageTimes) / Math.min(...tools);
    console.log(
      `${name.padEnd(39)}${String(generations).padStart(11)}${median(tools).toFixed(3).padStart(10)}` +
        `${median(pageTimes).toFixed(3).padStart(10)}${median(ratios).toFixed(2).padStart(10)}× (${spread(ratios)})` +
        `${best.toFixed(2).padStart(10)}×`,
    );
  };

  for (const setting of settings) {
    const tools = [],
      pageTimes = [];
    let generations = 0;
    for (let r = 0; r < repeats; ++r) {
      const t = trace(setting);
      generations = t.generations;
      tools.push(t.seconds);
      const { seed, ...bars } = setting;
      await open(
        tab,
        `?${Object.entries(bars)
          .map(([k, v]) => `${k}=${v}`)
          .join('&')}&seed=${seed}`,
      );
      const ms = await timed(tab, 'create');
      const shown = await tab.evaluate(() => [
        document.getElementById('area').textContent,
        document.getElementById('search-line').textContent,
      ]);
      if (shown[0] !== t.total || !shown[1].startsWith(`Generation ${generations.toLocaleString('de-DE')} `)) {
        throw new Error(`the page ended on ${shown.join(', ')}; the trace on ${t.total} after ${generations}`);
      }
      pageTimes.push(ms / 1000);
    }
    row(
      `N ${setting.numbers} S ${setting.size} V ${setting.variation} M ${setting.mutate} seed ${setting.seed}`,
      generations,
      tools,
      pageTimes,
    );
  }

  // K = 200 repetitions: the tool with as many jobs as the page has workers.
  const tools = [],
    pageTimes = [];
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'rechtecke-bench-experiment-'));
  const { repeat, seed, ...bars } = repetitions;
  for (let r = 0; r < repeats; ++r) {
    fs.rmSync(out, { recursive: true, force: true });
    const start = process.hrtime.bigint();
    execFileSync(experimentTool, [...flags(repetitions), '--jobs', String(workers), '--out', out], {
      stdio: ['ignore', 'ignore', 'inherit'],
    });
    tools.push(Number(process.hrtime.bigint() - start) / 1e9);
    await open(
      tab,
      `?${Object.entries(bars)
        .map(([k, v]) => `${k}=${v}`)
        .join('&')}`,
    );
    await tab.$eval(
      '#repeat',
      (e, k) => {
        e.value = String(k);
      },
      repeat,
    );
    await tab.$eval(
      '#repeat-seed',
      (e, s) => {
        e.value = String(s);
      },
      seed,
    );
    const ms = await timed(tab, 'repeat-run');
    pageTimes.push(ms / 1000);
  }
  fs.rmSync(out, { recursive: true, force: true });
  row(`K ${repeat} repetitions, N ${bars.numbers} S ${bars.size}, J ${workers}`, '', tools, pageTimes);
} finally {
  const child = browser.process();
  await browser.close().catch(() => {});
  if (child && child.exitCode === null) child.kill('SIGKILL');
  fs.rmSync(profile, { recursive: true, force: true });
}
