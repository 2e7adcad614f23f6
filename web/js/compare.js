// Comparing two settings: K runs of A (the bars' setting when pressed) and
// of B (its own variation width and mutation rate, the same squares and
// size), from the same start states. The module compares them as
// rechtecke-experiment --variation VA,VB --mutate MA,MB does: both
// settings' summaries, the Mann-Whitney test, A12 and the ERT ratio, and
// what may be concluded; the page draws both runtime distributions.

import { runBatch, statusLine } from './batch.js';
import { chart, legend } from './charts.js';
import { $ } from './dom.js';
import { bound, figure, progress, settingOf, settingText, summaryTexts } from './results.js';
import { number, refusal, say } from './words.js';
import { keeper } from './owned.js';

const COLOURS = { a: '#1f4fbf', b: '#e07000' };

/**
 * @param {{ m: import('../rechtecke').Module, facts: import('../rechtecke').PageFacts, search: { send: (message: import('./messages.js').ToHost) => void, stop: () => void }, workers: boolean, state: () => import('../rechtecke').PageState }} page
 */
export function setUpComparison({ m, facts, search, workers, state }) {
  let batch = null; // the runs being made
  const shown = keeper((comparison) => [comparison.a, comparison.b]); // the comparison shown
  const line = statusLine('compare-line');
  const button = $('compare-run');
  // The words of each verdict.
  const verdictWords = new Map([
    [m.Verdict.apart, 'compareApart'],
    [m.Verdict.aFewer, 'compareAFewer'],
    [m.Verdict.bFewer, 'compareBFewer'],
  ]);
  const [variation, mutate] = facts.searchBars.map((i) => facts.bars[i]);
  $('compare-variation').min = variation.min;
  $('compare-variation').max = variation.max;
  $('compare-mutate').min = mutate.min;
  $('compare-mutate').max = mutate.max;

  // The fields of a side's method's parameters (annealing's), at their
  // start values whenever the method changes.
  for (const side of ['a', 'b']) {
    const select = $(`compare-algorithm-${side}`);
    const fields = () => {
      const box = $(`compare-params-${side}`);
      box.replaceChildren();
      for (const p of facts.methodParameters[select.value] ?? []) {
        const label = document.createElement('label');
        label.htmlFor = `compare-${side}-${p.key}`;
        label.dataset.word = `param_${select.value}_${p.key}`;
        label.textContent = say(label.dataset.word);
        const input = document.createElement('input');
        Object.assign(input, { id: label.htmlFor, type: 'number', step: '1', min: p.min, max: p.max, value: p.start });
        input.dataset.key = p.key;
        box.append(label, input);
      }
    };
    select.addEventListener('change', fields);
    fields();
  }
  const parameters = (side) =>
    Object.fromEntries(
      [...$(`compare-params-${side}`).querySelectorAll('input')].map((input) => [
        input.dataset.key,
        input.value.trim(),
      ]),
    );

  button.addEventListener('click', () => {
    if (batch) {
      batch.runner.cancel();
      return;
    }
    if (!state()) return;
    const fields = m.repetitions($('repeat').value.trim(), $('repeat-seed').value.trim());
    const pair = m.compareFields(
      settingOf(facts, state()),
      $('compare-variation').value.trim(),
      $('compare-mutate').value.trim(),
      $('compare-algorithm-a').value,
      $('compare-algorithm-b').value,
      parameters('a'),
      parameters('b'),
    );
    const error = fields.error ?? pair.error;
    if (error || pair.same) {
      line.set(() => say('repeatNotStarted', { reason: error ? refusal(error) : say('compareSame') }));
      return;
    }
    const { repeat, seed } = fields;
    const settings = { a: pair.a, b: pair.b };
    const current = {
      settings,
      seed,
      repeat,
      a: new m.RepetitionResults(settings.a, repeat, seed),
      b: new m.RepetitionResults(settings.b, repeat, seed),
    };
    batch = current;
    button.textContent = say('repeatCancel');
    $('compare-results').hidden = true;
    line.set(() => say('repeatProgress', { made: number(0), total: number(2 * repeat) }));
    const startedAt = performance.now();
    current.runner = runBatch({
      m,
      jobs: [
        { setting: settings.a, repeat, seed, results: current.a },
        { setting: settings.b, repeat, seed, results: current.b },
      ],
      workers,
      search,
      onRuns: (made, total) => line.set(() => progress(m, made, total, startedAt), false),
      onEnd: (cancelled) => end(current, cancelled),
    });
  });

  function end(ended, cancelled) {
    if (batch === ended) batch = null;
    button.textContent = say('compareRun');
    ended.cancelled = cancelled;
    const made = ended.a.made() + ended.b.made();
    ended.figures = m.compare(ended.a, ended.b);
    if (made > 0) {
      show(ended);
    } else {
      shown.discard(ended);
    }
    line.set(() =>
      cancelled
        ? say('repeatCancelled', { made: number(made), total: number(2 * ended.repeat) })
        : say('compareAll', { made: number(ended.repeat) }),
    );
  }

  function show(ended) {
    shown.keep(ended);
    const made = ended.a.made() + ended.b.made();
    $('c-caption').textContent = ended.cancelled
      ? say('comparePartial', { made: number(made), total: number(2 * ended.repeat) })
      : say('compareAll', { made: number(ended.repeat) });
    const ecdfs = {};
    const summaries = {};
    for (const side of ['a', 'b']) {
      const results = ended[side];
      const setting = ended.settings[side];
      $(`c-setting-${side}`).textContent = setting.evaluations
        ? say('methodSetting', {
            method:
              say(`method_${setting.algorithm.split(':')[0]}`) + (setting.parameters ? ` (${setting.parameters})` : ''),
            setting: settingText(facts, setting, ended.seed),
          })
        : settingText(facts, setting, ended.seed);
      // With both compared, the pair's figures; else each side's own.
      const paired = ended.figures?.[side === 'a' ? 'summaryA' : 'summaryB'];
      summaries[side] = paired ?? (results.made() > 0 ? results.summary() : null);
      const t = summaries[side] ? summaryTexts(summaries[side]) : { success: '–', ert: '–' };
      $(`c-success-${side}`).textContent = t.success;
      $(`c-ert-${side}`).textContent = t.ert;
      ecdfs[side] = results.made() > 0 ? results.ecdf() : { generations: [], shares: [] };
    }
    // What a run's cost counts: generations, or evaluations where another
    // algorithm than the window's search runs.
    const costs = say(ended.settings.a.evaluations ? 'costEvaluations' : 'costGenerations');
    $('c-ert-name').textContent = say('resultErtCosts', { costs });
    const f = ended.figures;
    if (f) {
      const p = say(f.pBelow ? 'pBelow' : 'pEquals', { value: number(f.pShown, 3) });
      $('c-test').textContent = say('compareTest', {
        costs,
        p,
        a12: number(f.a12, 2),
        low: number(f.a12Low, 2),
        high: number(f.a12High, 2),
      });
      // Neither finished a run: the ratio has nothing to say. (With figures,
      // both have runs.)
      $('c-ratio').hidden = f.ratio === null;
      if (f.ratio !== null) {
        $('c-ratio').textContent = say('compareRatio', {
          ratio: figure(f.ratio, f.ratioInfinityKey),
          low: bound(f.ratioLow, f.ratio, f.ratioInfinityKey),
          high: bound(f.ratioHigh, f.ratio, f.ratioInfinityKey),
        });
      }
      $('c-verdict').textContent = say(verdictWords.get(f.verdict), { p, costs });
    } else {
      $('c-test').textContent = '';
      $('c-ratio').hidden = true;
      $('c-verdict').textContent = say('compareNone');
    }
    $('compare-results').hidden = false;

    const canvas = $('compare-ecdf');
    const longest = Math.max(ecdfs.a.end, ecdfs.b.end);
    canvas.setAttribute('aria-label', say('compareEcdfName', { costs }));
    chart(canvas, {
      xTitle: say(ended.settings.a.evaluations ? 'ecdfXEvaluations' : 'ecdfX'),
      yTitle: say('ecdfY'),
      xMax: longest,
      xLog: true,
      yMax: 1,
      yLog: false,
      lines: [
        [ecdfs.a.generations, ecdfs.a.shares, COLOURS.a, false],
        [ecdfs.b.generations, ecdfs.b.shares, COLOURS.b, false],
      ],
    });
    legend(
      canvas,
      [
        ['A', COLOURS.a],
        ['B', COLOURS.b],
      ],
      'left',
    );
  }

  return {
    // The page's language changed: the line, the button and the results anew.
    translate() {
      button.textContent = say(batch ? 'repeatCancel' : 'compareRun');
      line.translate();
      if (shown.get()) show(shown.get());
    },
  };
}
