// Repetitions: K runs of the bars' setting, spread over the machine's
// workers (batch.js). The page's module gathers them in run order and gives
// the summary's figures, the runtime distribution and IOHanalyzer's export;
// the page shows progress with the time left, and a cancel keeps the runs
// made.

import { runBatch, statusLine } from './batch.js';
import { chart } from './charts.js';
import { $ } from './dom.js';
import { number, refusal, say } from './words.js';
import { download } from './export.js';
import { keeper } from './owned.js';

/**
 * @param {{ m: import('../rechtecke').Module, facts: import('../rechtecke').PageFacts, search: { send: (message: import('./messages.js').ToHost) => void, stop: () => void }, workers: boolean, state: () => import('../rechtecke').PageState }} page
 */
export function setUpRepetitions({ m, facts, search, workers, state }) {
  let batch = null; // the runs being made
  const shown = keeper((batch) => [batch.results]); // the runs shown, for their export
  const line = statusLine('repeat-line');
  const button = $('repeat-run');
  $('repeat').min = facts.repeatMin;
  $('repeat').max = facts.repeatMax;

  button.addEventListener('click', () => {
    if (batch) {
      batch.runner.cancel();
      return;
    }
    const fields = m.repetitions($('repeat').value.trim(), $('repeat-seed').value.trim());
    if (fields.error) {
      line.set(() => say('repeatNotStarted', { reason: refusal(fields.error) }));
      return;
    }
    if (!state()) return;
    const { repeat, seed } = fields;
    const setting = settingOf(facts, state());
    const current = { results: new m.RepetitionResults(setting, repeat, seed), total: repeat, setting, seed };
    batch = current;
    button.textContent = say('repeatCancel');
    $('repeat-table').hidden = true;
    $('repeat-export').hidden = true;
    $('ecdf').hidden = true;
    line.set(() => say('repeatProgress', { made: number(0), total: number(repeat) }));
    const startedAt = performance.now();
    current.runner = runBatch({
      m,
      jobs: [{ setting, repeat, seed, results: current.results }],
      workers,
      search,
      onRuns: (made, total) => line.set(() => progress(m, made, total, startedAt), false),
      onEnd: (cancelled) => end(current, cancelled),
    });
  });

  $('repeat-export').addEventListener('click', () => {
    if (shown.get())
      download(new Blob([shown.get().results.iohProfiler()], { type: 'application/zip' }), 'rechtecke-iohprofiler.zip');
  });

  // Ends the repetitions, all made or cancelled: the runs made are kept and
  // shown.
  function end(ended, cancelled) {
    if (batch === ended) batch = null;
    button.textContent = say('repeatRun');
    const made = ended.results.made();
    ended.cancelled = cancelled;
    if (made > 0) show(ended);
    else shown.discard(ended);
    const total = ended.total;
    const finished = made > 0 ? ended.results.summary().finished : 0;
    line.set(() =>
      cancelled
        ? say('repeatCancelled', { made: number(made), total: number(total) })
        : say('repeatDone', { made: number(made), finished: number(finished) }),
    );
  }

  function show(ended) {
    shown.keep(ended);
    const s = ended.results.summary();
    $('r-caption').textContent = ended.cancelled
      ? say('resultPartial', { made: number(s.runs), total: number(ended.total) })
      : say('resultAll', { made: number(s.runs) });
    const t = summaryTexts(s);
    $('r-setting').textContent = settingText(facts, ended.setting, ended.seed);
    $('r-success').textContent = t.success;
    $('r-ert').textContent = t.ert;
    $('r-median').textContent = t.median;
    $('repeat-table').hidden = false;
    $('repeat-export').hidden = false;

    const { generations, shares } = ended.results.ecdf();
    const ecdf = $('ecdf');
    ecdf.hidden = false;
    chart(ecdf, {
      xTitle: say('ecdfX'),
      yTitle: say('ecdfY'),
      xMax: generations[generations.length - 1],
      xLog: true,
      yMax: 1,
      yLog: false,
      lines: [[generations, shares, '#1f4fbf', false]],
    });
  }

  return {
    // The page's language changed: the line, the button and the results anew.
    translate() {
      button.textContent = say(batch ? 'repeatCancel' : 'repeatRun');
      line.translate();
      if (shown.get()) show(shown.get());
    },
  };
}

// The bars' setting as the module takes it: {numbers, size, variation, mutate}.
/**
 * @param {import('../rechtecke').PageFacts} facts
 * @param {import('../rechtecke').PageState} state
 * @returns {import('../rechtecke').RepetitionSetting}
 */
export const settingOf = (facts, state) =>
  // The bars' keys are the setting's fields.
  /** @type {import('../rechtecke').RepetitionSetting} */ (
    /** @type {unknown} */ (Object.fromEntries(facts.bars.map((bar, i) => [bar.key, state.bars[i].position])))
  );

/**
 * @param {import('../rechtecke').PageFacts} facts
 * @param {import('../rechtecke').RepetitionSetting} setting
 * @param {number} seed
 */
export const settingText = (facts, setting, seed) =>
  say('settingValue', {
    // By its parameters' letters, as the tools' files name a setting.
    bars: facts.bars.map((bar) => `${bar.letter} ${setting[bar.key]}`).join(', '),
    seed,
  });

// The progress of a batch, with the time left once a run is in.
/**
 * @param {import('../rechtecke').Module} m
 * @param {number} made
 * @param {number} total
 * @param {number} startedAt
 */
export function progress(m, made, total, startedAt) {
  const left = m.secondsLeft(made, total - made, (performance.now() - startedAt) / 1000);
  return (
    say('repeatProgress', { made: number(made), total: number(total) }) +
    (left >= 0 ? say('repeatLeft', { seconds: number(Math.ceil(left)) }) : '')
  );
}

const percent = (v) => say('percent', { value: number(v * 100, 1) });

// An infinite figure says why, in the words the module names: no run
// finished at all, or not all of them (a median or a bound past the
// finished runs).
/**
 * @param {number} v
 * @param {string} infinityKey
 */
export const figure = (v, infinityKey) => (v === Infinity ? say(infinityKey) : number(v, 1));

// A bound of an interval: infinite beside an infinite estimate, it says ∞
// alone, the estimate having said why.
/**
 * @param {number} v
 * @param {number} estimate
 * @param {string} infinityKey
 */
export const bound = (v, estimate, infinityKey) =>
  v === Infinity && estimate === Infinity ? say('infinity') : figure(v, infinityKey);

// A setting's summary as the results' rows say it.
/**
 * @param {import('../rechtecke').SummaryRecord} s
 */
export function summaryTexts(s) {
  return {
    success: say('successValue', {
      rate: percent(s.successRate),
      finished: number(s.finished),
      runs: number(s.runs),
      low: percent(s.successLow),
      high: percent(s.successHigh),
    }),
    ert: say('ertValue', {
      ert: figure(s.ert, s.infinityKey),
      low: bound(s.ertLow, s.ert, s.infinityKey),
      high: bound(s.ertHigh, s.ert, s.infinityKey),
    }),
    median:
      s.medianAllLow !== null
        ? say('medianValue', {
            median: figure(s.medianAll, s.infinityKey),
            low: bound(s.medianAllLow, s.medianAll, s.infinityKey),
            high: bound(s.medianAllHigh, s.medianAll, s.infinityKey),
          })
        : figure(s.medianAll, s.infinityKey),
  };
}
