// The page in a headless browser, Debian's Chromium (through the DevTools
// protocol) or Firefox ESR (through WebDriver BiDi), opened from file:// as a
// double-click opens it: no request leaves it, no console error, and the
// search, the links, the controls, the exports and the repetitions equal the
// tools' own output.
//
//   node page_test.mjs --browser chromium|firefox --page PAGE --trace TRACE
//                      --experiment EXPERIMENT [--screenshot PNG]
//
// The browser is started by puppeteer-core and closed by its pid, also when
// a check fails.
//
// The tests stand in page/, a file a panel, in the order they run; the
// browser and the helpers they share are page/harness.mjs's. The last test
// here looks at what all of them left.

import assert from 'node:assert/strict';
import { test } from 'node:test';
import { leaks, errors } from './page/harness.mjs';
import './page/search.test.mjs';
import './page/methods.test.mjs';
import './page/lesson.test.mjs';
import './page/population.test.mjs';
import './page/words.test.mjs';
import './page/links.test.mjs';
import './page/controls.test.mjs';
import './page/repetitions.test.mjs';
import './page/layout.test.mjs';

test('no request left the page and no console error', () => {
  assert.deepEqual(leaks, []);
  assert.deepEqual(errors, []);
});
