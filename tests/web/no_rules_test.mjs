// The page's scripts and template hold no rule of the program: each rule
// below has its home in C++ and reaches the page through the module. This
// looks for the forms those rules took when they were written in script.
//
//   node no_rules_test.mjs WEB_FOLDER

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

const folder = process.argv[2];
if (!folder) throw new Error('no_rules_test: the web folder is missing');
const files = fs.readdirSync(folder, { recursive: true }).filter((name) => /\.(js|mjs|html)$/.test(name));

// The messages' names, which only messages.js's constructors spell.
const messageNames = [
  'open',
  'scroll',
  'wheel',
  'create',
  'remove',
  'again',
  'seed',
  'method',
  'lesson',
  'time',
  'step',
  'language',
  'want',
  'history',
  'repeat',
  'stop',
  'ready',
  'opened',
  'frame',
  'runs',
].join('|');

// [what the rule is, where it lives, the pattern of its old form, a line of
// the script that held it]
const rules = [
  [
    'the integer rule',
    'ParseInteger, IntegerExpected',
    /\[1-9\]\[0-9\]\*/,
    'const value = /^(0|[1-9][0-9]*)$/.test(raw) ? Number(raw) : NaN;',
  ],
  [
    "the link's keys and values",
    'ParseLink, LinkQuery',
    /URLSearchParams|searchParams/,
    'const query = new URLSearchParams(location.search);',
  ],
  [
    'which seed a link carries',
    'TRecordedForm::Link',
    /seed=\$\{/,
    'return `${location.href}?${params}&seed=${seedOf}&start`;',
  ],
  [
    "the bars' key map",
    'ActionForKey, BarKeyNamed',
    /\b(ArrowLeft|ArrowRight|ArrowUp|ArrowDown|PageUp|PageDown)\b|['"](Home|End)['"]|\bHome:|\bEnd:/,
    'ArrowLeft: ACTION.stepSub, ArrowUp: ACTION.stepSub,',
  ],
  ["the mouse wheel's notches", 'TWheelNotches', /\/\s*(100|120)\b/, 'const notches = Math.trunc(wheel / 100);'],
  [
    'the Tab order',
    'kTabOrder',
    /\[\s*3\s*,\s*6\s*,\s*5\s*,\s*4\s*\]|tabindex\s*=\s*"\d/i,
    'el.tabIndex = [3, 6, 5, 4][index];',
  ],
  [
    'the target 100',
    'DoneThreshold',
    /[≤<>=]=?\s*100\b|\[\s*1\s*,\s*100\s*\]|\b100\s+bis\b|\bdie 100\b/,
    "lines: [[points, '#1f4fbf', false], [[1, 100], [xMax, 100]], '#d00', true]],",
  ],
  [
    "the repetitions' range",
    'kPageRepeatMin, kPageRepeatMax',
    /\b10\s*,\s*1000\b|min="10"|max="1000"|4294967295/,
    "const k = readInteger($('repeat'), 10, 1000, 'Wiederholungen');",
  ],
  ["the ECDF's step curve", 'StepLine', /steps\.push\(/, 'steps.push([flat[k], previous], [flat[k], flat[k + 1]]);'],
  [
    'integer codes and pointers across the boundary',
    'embind (page.cpp)',
    /\b_rk_\w+|HEAP(U8|32|F64)|UTF8ToString/,
    'const base = m._rk_curve(600) / 4;',
  ],
  [
    'test hooks',
    'none: tests read what a user sees',
    /rechteckeStats|dataset\.(summary|ready)/,
    'window.rechteckeStats = stats;',
  ],
  [
    "the thumb's width and place",
    'TScrollPosition::Thumb',
    /\(max - last \+ 1\)|\(way - width\)/,
    'const width = Math.min(way, Math.max(least, Math.round((way * (max - last + 1)) / (max - min + 1))));',
  ],
  [
    "a drag's place",
    'TScrollPosition::DragPlace',
    /\/ span\)/,
    "scroll(bar, 'drag', g.min + Math.round((Math.min(Math.max(x, 0), span) / span) * (g.last - g.min)));",
  ],
  [
    "a held press's repeat",
    'kRepeatDelayMs, kRepeatEveryMs',
    /go\(\d{2,}\)|\}, \d{3}\);/,
    'repeat = setTimeout(() => go(50), delay);',
  ],
  [
    "the curve's axes",
    'CurveAxes',
    /niceCeiling|Math\.log10\(highest\)/,
    'const yMax = 10 ** Math.ceil(Math.log10(highest));',
  ],
  [
    "the runtime distribution's axis",
    'TRepetitionResults::Ecdf',
    /Math\.max\(10\b/,
    'const longest = Math.max(10, ...[ecdfs.a, ecdfs.b].map((e) => e.generations[e.generations.length - 1] ?? 10));',
  ],
  [
    'how a small p is shown',
    'ShownP',
    /0\.001/,
    "const p = f.p < 0.001 ? say('pBelow', { value: number(0.001, 3) }) : '';",
  ],
  [
    'the time left',
    'SecondsLeft',
    /\/ made\)|\(total - made\)\)/,
    'const left = made > 0 ? Math.ceil((seconds / made) * (total - made)) : null;',
  ],
  [
    'why a figure is infinite',
    'InfinityKey',
    /finished === 0 \?|Math\.min\(summaries/,
    "v === Infinity ? say(finished === 0 ? 'infinityNone' : 'infinitySome') : number(v, 1);",
  ],
  [
    "the repetitions' shards",
    'ShardsFor',
    /Math\.min\(navigator\.hardwareConcurrency/,
    'Math.max(1, Math.min(navigator.hardwareConcurrency || 1, ...jobs.map((job) => job.repeat)))',
  ],
  ["the population's size", 'kPopulationSize', /length: 10\b/, 'const items = Array.from({ length: 10 }, (_, i) => {'],
  [
    'a bar by its place',
    'Facts: searchBars, ProblemState',
    /bars\[\d\]|bars: \[\w+, \w+\]/,
    'const [variation, mutate] = [facts.bars[2], facts.bars[3]];',
  ],
  [
    "the tools' commands",
    'Facts: commands',
    /'rechtecke-experiment --/,
    "command: 'rechtecke-experiment --repeat K --seed X',",
  ],
  [
    "a message between the page and the search's host",
    'web/js/messages.js',
    new RegExp(`type: '(${messageNames})'|case '(${messageNames})':|\\.type\\s*[!=]==?\\s*'(${messageNames})'`),
    "if (event.data.type !== 'ready') return;",
  ],
];

test("no rule of the program is written in the page's scripts", () => {
  assert.ok(files.includes(path.join('js', 'main.js')), `only ${files.join(', ')} in ${folder}`);
  const found = [];
  for (const file of files) {
    const lines = fs.readFileSync(path.join(folder, file), 'utf8').split('\n');
    lines.forEach((line, i) => {
      for (const [rule, home, pattern] of rules) {
        if (pattern.test(line)) found.push(`${file}:${i + 1}: ${rule} (its home: ${home}): ${line.trim()}`);
      }
    });
  }
  assert.deepEqual(found, []);
});

test("each pattern finds the rule's old form", () => {
  for (const [rule, , pattern, old] of rules) assert.ok(pattern.test(old), `${rule}: ${pattern} misses "${old}"`);
});
