// The page's screenshots for the manual (docs/page.md): both languages at 1280 x 800, on
// a phone (390 x 844, touch; its first screen, the one of the population
// and full screen) and in the projector view at 1920 x 1080, each with the
// population open, a search paused at generation 200; and every step of
// the lesson in the projector view. Headless Chromium,
// started here and closed by its pid.
//   node screenshots.mjs --page rechtecke.html --out DIR
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const args = Object.fromEntries(
  process.argv
    .slice(2)
    .map((arg, i, all) => (arg.startsWith('--') ? [arg.slice(2), all[i + 1]] : null))
    .filter(Boolean),
);
if (!args.page || !args.out) {
  console.error('screenshots: usage: node screenshots.mjs --page rechtecke.html --out DIR');
  process.exit(2);
}
const pageUrl = pathToFileURL(path.resolve(args.page)).href;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'rechtecke-shots-'));
fs.mkdirSync(args.out, { recursive: true });

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  userDataDir: profile,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--hide-scrollbars'],
});
try {
  const page = await browser.newPage();
  const views = [
    ['desktop', { width: 1280, height: 800 }, false],
    ['phone', { width: 390, height: 844, hasTouch: true, isMobile: true, deviceScaleFactor: 2 }, false],
    ['fullscreen', { width: 1920, height: 1080 }, true],
  ];
  for (const lang of ['de', 'en']) {
    for (const [name, viewport, full] of views) {
      await page.setViewport(viewport);
      // A search of 40 squares, made to generation 200 at once and paused
      // there, so that the population shows bred and mutated squares.
      await page.goto(`${pageUrl}?numbers=40&size=25&start&paused&lang=${lang}`, { waitUntil: 'load' });
      await page.waitForFunction(() => !document.getElementById('create').disabled);
      for (let i = 0; i < 199; ++i) await page.click('#step');
      await page.waitForFunction(() => /\b200\b/.test(document.getElementById('search-line').textContent));
      await page.$eval('#population-panel', (el) => (el.open = true));
      const file = path.join(args.out, `page-${name}-${lang}.png`);
      if (full) {
        await page.click('#fullscreen');
        await page.waitForFunction(() => document.fullscreenElement && document.getElementById('form').style.zoom);
        await new Promise((r) => setTimeout(r, 300));
        await page.screenshot({ path: file });
        await page.evaluate(() => document.exitFullscreen());
      } else {
        await new Promise((r) => setTimeout(r, 300));
        await page.screenshot({ path: file });
      }
      console.log(file);
      // On the phone the population lies below the controls: a second
      // screen of it, and full screen.
      if (name === 'phone') {
        const below = path.join(args.out, `page-phone-population-${lang}.png`);
        await page.$eval('#time', (el) => el.scrollIntoView({ block: 'start' }));
        await new Promise((r) => setTimeout(r, 300));
        await page.screenshot({ path: below });
        console.log(below);
        const phoneFull = path.join(args.out, `page-phone-fullscreen-${lang}.png`);
        await page.click('#fullscreen');
        await page.waitForFunction(() => document.fullscreenElement);
        await new Promise((r) => setTimeout(r, 300));
        await page.screenshot({ path: phoneFull });
        await page.evaluate(() => document.exitFullscreen());
        console.log(phoneFull);
      }
    }
    // Every step of the lesson in the projector view, a few seconds in
    // (the comparing step once its verdict is there).
    // At half the pixels: docs/page.md shows twelve of them.
    await page.setViewport({ width: 1920, height: 1080, deviceScaleFactor: 0.5 });
    for (let step = 1; step <= 6; ++step) {
      await page.goto(`${pageUrl}?lesson=${step}&lang=${lang}`, { waitUntil: 'load' });
      await page.waitForFunction(() => !document.getElementById('create').disabled);
      await page.click('#fullscreen');
      await page.waitForFunction(() => document.fullscreenElement && document.getElementById('form').style.zoom);
      if (step === 6)
        await page.waitForFunction(() => document.getElementById('lesson-verdict').textContent, { timeout: 120000 });
      await new Promise((r) => setTimeout(r, step === 1 || step === 6 ? 300 : 4000));
      const file = path.join(args.out, `lesson-${step}-${lang}.png`);
      await page.screenshot({ path: file, type: 'png' });
      await page.evaluate(() => document.exitFullscreen());
      console.log(file);
    }
  }
} finally {
  const child = browser.process();
  await browser.close().catch(() => {});
  if (child && child.exitCode === null) child.kill('SIGKILL');
  fs.rmSync(profile, { recursive: true, force: true });
}
