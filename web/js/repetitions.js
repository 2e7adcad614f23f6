// Repetitions: K runs of the bars' setting, spread over as many workers as
// the machine has processors (at most K), each making the runs of one shard
// as rechtecke-experiment --shard does. The page's module gathers them in
// run order and gives the summary's figures, the runtime distribution and
// IOHanalyzer's export; the page shows progress with the time left, and a
// cancel keeps the runs made.

import { chart } from './charts.js';
import { $ } from './dom.js';
import { number, say } from './words.js';
import { download } from './export.js';
import { startWorker } from './hosts.js';

// The status line while runs go on says something new at most once a
// second, so that a screen reader is not kept talking.
const LINE_MS = 1000;

export function setUpRepetitions({ m, texts, search, workers, state }) {
  let batch = null; // the runs being made
  let shown = null; // the runs shown, for their export
  let line = () => ''; // the status line's text, in the page's language
  let lineAt = -Infinity;
  const button = $('repeat-run');
  const setLine = (text, now = true) => {
    line = text;
    if (!now && performance.now() - lineAt < LINE_MS) return;
    lineAt = performance.now();
    $('repeat-line').textContent = line();
  };
  $('repeat').min = texts.repeatMin;
  $('repeat').max = texts.repeatMax;

  button.addEventListener('click', async () => {
    if (batch) {
      end(true);
      return;
    }
    const fields = m.repetitions($('repeat').value.trim(), $('repeat-seed').value.trim());
    if (fields.error) {
      setLine(() => say('repeatNotStarted', { reason: fields.error }));
      return;
    }
    if (!state()) return;
    const { repeat, seed } = fields;
    const setting = Object.fromEntries(texts.bars.map((bar, i) => [bar.key, state().bars[i].position]));
    const current = {
      results: new m.RepetitionResults(setting, repeat, seed),
      total: repeat,
      shardsDone: 0,
      startedAt: performance.now(),
      hosts: [],
      setting,
      seed,
    };
    batch = current;
    button.textContent = say('repeatCancel');
    $('repeat-table').hidden = true;
    $('repeat-export').hidden = true;
    $('ecdf').hidden = true;
    setLine(() => say('repeatProgress', { made: number(0), total: number(repeat) }));
    const count = workers ? Math.max(1, Math.min(navigator.hardwareConcurrency || 1, repeat)) : 1;
    const onMessage = (message) => {
      if (batch === current && message.type === 'runs') runs(message);
    };
    current.hosts = workers ? await Promise.all(Array.from({ length: count }, () => startWorker(onMessage))) : [search];
    if (batch !== current) {
      current.hosts.forEach((host) => host?.stop());
      return;
    }
    if (current.hosts.includes(null)) {
      current.hosts.forEach((host) => host?.stop());
      current.hosts = [search];
    }
    current.hosts.forEach((host, index) =>
      host.send({ type: 'repeat', setting, repeat, seed, index, count: current.hosts.length }),
    );
  });

  $('repeat-export').addEventListener('click', () => {
    if (shown)
      download(new Blob([shown.results.iohProfiler()], { type: 'application/zip' }), 'rechtecke-iohprofiler.zip');
  });

  function runs(message) {
    if (!batch) return;
    for (const run of message.runs) batch.results.add(run);
    if (message.done) ++batch.shardsDone;
    if (batch.shardsDone === batch.hosts.length) {
      end(false);
      return;
    }
    const made = batch.results.made();
    const total = batch.total;
    const seconds = (performance.now() - batch.startedAt) / 1000;
    const left = made > 0 ? Math.ceil((seconds / made) * (total - made)) : null;
    setLine(
      () =>
        say('repeatProgress', { made: number(made), total: number(total) }) +
        (left !== null ? say('repeatLeft', { seconds: number(left) }) : ''),
      false,
    );
  }

  // Ends the repetitions, all made or cancelled: the runs made are kept and
  // shown.
  function end(cancelled) {
    const ended = batch;
    batch = null;
    for (const host of ended.hosts) {
      if (host === search) host.send({ type: 'stop' });
      else host?.stop();
    }
    button.textContent = say('repeatRun');
    const made = ended.results.made();
    ended.cancelled = cancelled;
    if (made > 0) show(ended);
    else ended.results.delete();
    const total = ended.total;
    const finished = made > 0 ? ended.results.summary().finished : 0;
    setLine(() =>
      cancelled
        ? say('repeatCancelled', { made: number(made), total: number(total) })
        : say('repeatDone', { made: number(made), finished: number(finished) }),
    );
  }

  const percent = (v) => say('percent', { value: number(v * 100, 1) });
  // An infinite figure says why: no run finished at all, or not all of
  // them (a median or a bound past the finished runs).
  const figure = (v, finished) =>
    v === Infinity ? say(finished === 0 ? 'infinityNone' : 'infinitySome') : number(v, 1);

  function show(ended) {
    if (shown !== ended) shown?.results.delete();
    shown = ended;
    const s = ended.results.summary();
    $('r-caption').textContent = ended.cancelled
      ? say('resultPartial', { made: number(s.runs), total: number(ended.total) })
      : say('resultAll', { made: number(s.runs) });
    $('r-setting').textContent = say('settingValue', {
      bars: texts.bars.map((bar, i) => `${say(`bar${i}Name`)} ${ended.setting[bar.key]}`).join(', '),
      seed: ended.seed,
    });
    $('r-success').textContent = say('successValue', {
      rate: percent(s.successRate),
      finished: number(s.finished),
      runs: number(s.runs),
      low: percent(s.successLow),
      high: percent(s.successHigh),
    });
    $('r-ert').textContent = say('ertValue', {
      ert: figure(s.ert, s.finished),
      low: figure(s.ertLow, s.finished),
      high: figure(s.ertHigh, s.finished),
    });
    $('r-median').textContent =
      s.medianAllLow !== null
        ? say('medianValue', {
            median: figure(s.medianAll, s.finished),
            low: figure(s.medianAllLow, s.finished),
            high: figure(s.medianAllHigh, s.finished),
          })
        : figure(s.medianAll, s.finished);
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
    runs,
    // The page's language changed: the line, the button and the results anew.
    translate() {
      button.textContent = say(batch ? 'repeatCancel' : 'repeatRun');
      $('repeat-line').textContent = line();
      if (shown) show(shown);
    },
  };
}
