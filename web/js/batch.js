// Batches of runs: the repetitions of one setting or of two, each setting's
// runs cut into as many shards as the machine has processors (at most K),
// as rechtecke-experiment --shard cuts them. Every worker makes one shard at
// a time and takes the next when it is done; the runs go to their setting's
// results (the module's RepetitionResults), which keep them in run order.
// One batch at a time: a new one cancels the one before, which keeps the
// runs it made.

import { $ } from './dom.js';
import { startWorker } from './worker_start.js';
import { dispatch, toHost } from './messages.js';

let current = null; // the batch whose runs come in

// jobs: [{setting, repeat, seed, results}]. onRuns(made, total) after runs
// came in; onEnd(cancelled) once, when all are made or the batch is
// cancelled. Returns the batch, whose cancel() ends it.
/**
 * @param {{ m: import('../rechtecke').Module, jobs: { setting: import('../rechtecke').RepetitionSetting, repeat: number, seed: number, results: import('../rechtecke').RepetitionResults }[], workers: boolean, search: { send: (message: import('./messages.js').ToHost) => void, stop: () => void }, onRuns: (made: number, total: number) => void, onEnd: (cancelled: boolean) => void }} batch
 */
export function runBatch({ m, jobs, workers, search, onRuns, onEnd }) {
  current?.cancel();
  const total = jobs.reduce((sum, job) => sum + job.repeat, 0);
  const fewest = Math.min(...jobs.map((job) => job.repeat));
  const count = workers ? m.shardsFor(navigator.hardwareConcurrency || 1, fewest) : 1;
  const tasks = jobs.flatMap((job) => Array.from({ length: count }, (_, index) => ({ job, index, count })));
  let made = 0;
  let ended = false;
  let slots = []; // {host, task}
  const batch = { cancel: () => end(true), pageRuns: null };
  current = batch;

  function end(cancelled) {
    if (ended) return;
    ended = true;
    if (current === batch) current = null;
    for (const { host } of slots) {
      if (host === search) host.send(toHost.stop());
      else host?.stop();
    }
    onEnd(cancelled);
  }

  function next(slot) {
    slot.task = tasks.shift() ?? null;
    if (slot.task) {
      const { job, index } = slot.task;
      slot.host.send(toHost.repeat(job.setting, job.repeat, job.seed, index, count));
    } else if (slots.every((s) => s.task === null)) {
      end(false);
    }
  }

  function received(slot, message) {
    dispatch(message, {
      runs: ({ runs, done }) => {
        if (ended || !slot.task) return;
        for (const run of runs) slot.task.job.results.add(run);
        made += runs.length;
        if (done) next(slot);
        if (!ended) onRuns(made, total);
      },
    });
  }

  const onPage = () => {
    slots = [{ host: search, task: null }];
    batch.pageRuns = (message) => received(slots[0], message);
    next(slots[0]);
  };
  if (!workers) {
    onPage();
    return batch;
  }
  const starting = Array.from({ length: count }, () => ({ host: null, task: null }));
  Promise.all(starting.map((slot) => startWorker((message) => received(slot, message)))).then((hosts) => {
    hosts.forEach((host, i) => (starting[i].host = host));
    if (ended || hosts.includes(null)) {
      hosts.forEach((host) => host?.stop());
      if (!ended) onPage();
      return;
    }
    slots = starting;
    slots.forEach(next);
  });
  return batch;
}

// Runs that the search's host on the page made (where no worker starts).
/**
 * @param {import('./messages.js').FromHostMessages['runs']} message
 */
export function pageRuns(message) {
  current?.pageRuns?.(message);
}

// A status line that, while runs go on, says something new at most once a
// second, so that a screen reader is not kept talking. Its text is a
// function, so that it can be said anew in another language.
/**
 * @param {string} id
 * @param {number} [everyMs]
 */
export function statusLine(id, everyMs = 1000) {
  let text = () => '';
  let at = -Infinity;
  return {
    // `now`: at once (a start, an end); otherwise at most once a second.
    set(next, now = true) {
      text = next;
      if (!now && performance.now() - at < everyMs) return;
      at = performance.now();
      $(id).textContent = text();
    },
    translate() {
      $(id).textContent = text();
    },
  };
}
