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
import { progress, settingOf, settingText, summaryTexts } from './results.js';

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
    showResults(facts, ended);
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

// A batch's runs as the table and the runtime distribution show them.
function showResults(facts, ended) {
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
