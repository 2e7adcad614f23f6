// Repetitions: K runs of the bars' setting, spread over as many workers as
// the machine has processors (at most K), each making the runs of one shard
// as rechtecke-experiment --shard does. The page's module gathers them in
// run order and gives the summary's figures, the runtime distribution and
// IOHanalyzer's export; the page shows progress with the time left, and a
// cancel keeps the runs made.

import { chart } from './charts.js';
import { $, german } from './dom.js';
import { download } from './export.js';
import { startWorker } from './hosts.js';

export function setUpRepetitions({ m, texts, search, workers, state }) {
  let batch = null; // the runs being made
  let shown = null; // the runs shown, for their export
  const button = $('repeat-run');
  $('repeat').min = texts.repeatMin;
  $('repeat').max = texts.repeatMax;

  button.addEventListener('click', async () => {
    if (batch) {
      end(true);
      return;
    }
    const fields = m.repetitions($('repeat').value.trim(), $('repeat-seed').value.trim());
    if (fields.error) {
      $('repeat-line').textContent = `Nicht gestartet: ${fields.error}.`;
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
    button.textContent = 'Abbrechen';
    $('repeat-table').hidden = true;
    $('repeat-export').hidden = true;
    $('ecdf').hidden = true;
    $('repeat-line').textContent = `0 von ${german(repeat)} Läufen`;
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
    const seconds = (performance.now() - batch.startedAt) / 1000;
    const left = made > 0 ? Math.ceil((seconds / made) * (batch.total - made)) : null;
    $('repeat-line').textContent =
      `${german(made)} von ${german(batch.total)} Läufen` + (left !== null ? `, noch etwa ${german(left)} s` : '');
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
    button.textContent = 'Wiederholungen starten';
    const made = ended.results.made();
    if (made > 0) show(ended);
    else ended.results.delete();
    $('repeat-line').textContent = cancelled
      ? `Abgebrochen nach ${german(made)} von ${german(ended.total)} Läufen.`
      : `${german(made)} Läufe, Summe ≤ ${texts.target} in ${german(ended.results.summary().finished)}.`;
  }

  const percent = (v) => `${german(v * 100, 1)} %`;
  // An infinite figure says why: no run finished at all, or too few for
  // the figure (a median or a bound past the finished runs).
  const number = (v, finished) =>
    v === Infinity ? `∞ (${finished === 0 ? 'kein Lauf fertig' : 'zu wenige Läufe fertig'})` : german(v, 1);

  function show(ended) {
    shown?.results.delete();
    shown = ended;
    const s = ended.results.summary();
    $('r-setting').textContent =
      texts.bars.map((bar) => `${bar.name} ${ended.setting[bar.key]}`).join(', ') + `; Seed ${ended.seed}`;
    $('r-success').textContent =
      `${percent(s.successRate)} (${german(s.finished)} von ${german(s.runs)}; ` +
      `95-%-Intervall ${percent(s.successLow)} bis ${percent(s.successHigh)})`;
    $('r-ert').textContent =
      `${number(s.ert, s.finished)} (95-%-Bootstrap-Intervall ` +
      `${number(s.ertLow, s.finished)} bis ${number(s.ertHigh, s.finished)})`;
    $('r-median').textContent =
      number(s.medianAll, s.finished) +
      (s.medianAllLow !== null
        ? ` (Intervall mindestens 95 %: ${number(s.medianAllLow, s.finished)} bis ` +
          `${number(s.medianAllHigh, s.finished)})`
        : '');
    $('repeat-table').hidden = false;
    $('repeat-export').hidden = false;

    const { generations, shares } = ended.results.ecdf();
    const ecdf = $('ecdf');
    ecdf.hidden = false;
    chart(ecdf, {
      xTitle: 'Generation (log.)',
      yTitle: `Anteil ≤ ${texts.target}`,
      xMax: generations[generations.length - 1],
      xLog: true,
      yMax: 1,
      yLog: false,
      lines: [[generations, shares, '#1f4fbf', false]],
    });
  }

  return { runs };
}
