// Generations per second of the page (rechtecke.html in headless Chromium)
// against rechtecke-trace in the same run, for searches of a few thousand
// generations and one that spends the whole budget. Prints figures; fails
// only when something does not run.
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
const repeats = Number(process.argv[3] ?? 3);
if (!build || !(repeats >= 1)) {
  console.error('usage: node bench/page_bench.mjs BUILD_FOLDER [REPEATS]');
  process.exit(2);
}
const page = path.resolve(build, 'rechtecke.html');
const traceTool = path.resolve(build, 'tools/trace/rechtecke-trace');
for (const file of [page, traceTool]) {
  if (!fs.existsSync(file)) {
    console.error(`page_bench: ${file} is missing; build first`);
    process.exit(2);
  }
}

const settings = [
  { numbers: 20, size: 30, variation: 10, mutate: 1, seed: 4711 },
  { numbers: 30, size: 25, variation: 12, mutate: 2, seed: 12345 },
  { numbers: 60, size: 15, variation: 10, mutate: 1, seed: 7 },
  { numbers: 40, size: 25, variation: 12, mutate: 2, seed: 12345 },
];
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The trace's own seconds for the search, drawing every generation as the
// page does.
function trace(setting, draw) {
  const flags = Object.entries(setting).flatMap(([k, v]) => [`--${k}`, String(v)]);
  const csv = execFileSync(traceTool, [...flags, '--summary', ...(draw ? [] : ['--no-draw'])], { encoding: 'utf8' });
  const [, generations, , seconds] = csv.trim().split('\n')[1].split(',');
  return { generations: Number(generations), seconds: Number(seconds) };
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'rechtecke-bench-'));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  userDataDir: profile,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
});
try {
  const tab = await browser.newPage();
  console.log(`page: ${path.basename(page)}, ${(fs.statSync(page).size / 1024).toFixed(0)} KiB; median of ${repeats}`);
  console.log('setting                   generations  trace gen/s  trace (no draw)  page compute gen/s  page wall gen/s  compute/trace  wall/trace');
  for (const setting of settings) {
    const traced = [], bare = [], compute = [], wall = [];
    let generations = 0;
    for (let r = 0; r < repeats; ++r) {
      const t = trace(setting, true);
      generations = t.generations;
      traced.push(t.generations / t.seconds);
      const b = trace(setting, false);
      bare.push(b.generations / b.seconds);
      const query = Object.entries(setting).map(([k, v]) => `${k}=${v}`).join('&');
      await tab.goto(`${pathToFileURL(page).href}?${query}&start`);
      await tab.waitForFunction(() => window.rechteckeStats && window.rechteckeStats.restedAt > 0 ||
        !document.getElementById('notice').hidden, { timeout: 600000, polling: 100 });
      const s = await tab.evaluate(() => window.rechteckeStats);
      if (s.generations !== t.generations) throw new Error(`the page made ${s.generations} generations, the trace ${t.generations}`);
      const rested = s.restedAt || (await tab.evaluate(() => performance.now()));
      compute.push(s.generations / (s.computeMs / 1000));
      wall.push(s.generations / ((rested - s.startedAt) / 1000));
    }
    const name = `N ${setting.numbers} S ${setting.size} V ${setting.variation} M ${setting.mutate} seed ${setting.seed}`;
    const [tr, br, cr, wr] = [traced, bare, compute, wall].map(median);
    console.log(`${name.padEnd(26)}${String(generations).padStart(11)}${tr.toFixed(0).padStart(13)}${br.toFixed(0).padStart(17)}` +
      `${cr.toFixed(0).padStart(20)}${wr.toFixed(0).padStart(17)}${(tr / cr).toFixed(2).padStart(15)}${(tr / wr).toFixed(2).padStart(12)}`);
  }
} finally {
  const child = browser.process();
  await browser.close().catch(() => {});
  if (child && child.exitCode === null) child.kill('SIGKILL');
  fs.rmSync(profile, { recursive: true, force: true });
}
