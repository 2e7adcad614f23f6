// The search's side of the page: it runs the module's search and
// repetitions in slices of time and posts what the page shows. It runs in a
// Web Worker made from the page's own scripts (workerMain), or,
// where no worker can start, on the page itself with the same messages.
//
// The messages, to the host and from it, are messages.js's.

import { dispatch, fromHost } from './messages.js';
import { keeper } from './owned.js';

/**
 * @param {import('../rechtecke').Module} m
 * @param {(message: import('./messages.js').FromHost, transfer?: Transferable[]) => void} post
 * @returns {(message: import('./messages.js').ToHost) => void}
 */
export function searchHost(m, post) {
  // Generations are made in slices this long; between two slices the host
  // reads its messages.
  const SLICE_MS = 10;
  let searching = false;
  let want = false;
  const shard = keeper((s) => [s]); // the repetitions' shard being made
  let timer = null;
  let populationVersion = -1;
  const later = soon(() => slice());

  function frame() {
    const { message, transfer, version } = frameMessage(m, populationVersion);
    populationVersion = version;
    post(message, transfer);
  }

  // Whether generations are being made: a search runs and its time control
  // lets it (a paused one waits for a step).
  const making = () => searching && m.wait() >= 0;

  // The next slice: at once while repetitions run or a generation is due,
  // after a timer when the time control makes the search wait, never while
  // nothing is to be made.
  function schedule() {
    clearTimeout(timer);
    timer = null;
    if (shard.get()) {
      later();
      return;
    }
    if (!searching) return;
    const wait = m.wait();
    if (wait === 0) later();
    else if (wait > 0) timer = setTimeout(slice, wait);
  }

  function slice() {
    const share = searching && shard.get() ? SLICE_MS / 2 : SLICE_MS;
    if (making()) {
      const made = m.idle(share);
      searching = m.running();
      // The page asked for a frame, or the search came to rest: its last
      // frame always goes out, whether the page is seen or not.
      if ((want && made > 0) || !searching) {
        want = false;
        frame();
      }
    }
    if (shard.get()) {
      const done = shard.get().advance(share);
      const runs = shard.get().takeRuns();
      if (runs.length > 0 || done) post(fromHost.runs(runs, done));
      if (done) shard.release();
    }
    schedule();
  }

  function searchChanged() {
    searching = m.running();
    frame();
    schedule();
  }

  const handlers = handlersFor(m, {
    post,
    frame,
    searchChanged,
    schedule,
    shard,
    // The page can draw a frame: the next slice's, or one at once while no
    // generations are being made.
    wantFrame() {
      want = true;
      if (!making()) frame();
    },
  });
  return (message) => dispatch(message, handlers);
}

// A function that calls `run` once soon: after the messages already
// waiting, without the delay of a timer (a message to itself); calls before
// it ran ask for that one call.
function soon(run) {
  const channel = new MessageChannel();
  let queued = false;
  channel.port1.onmessage = () => {
    queued = false;
    run();
  };
  return () => {
    if (!queued) {
      queued = true;
      channel.port2.postMessage(0);
    }
  };
}

// What the host does with each message from the page: the module's call,
// then a frame or a new schedule.
function handlersFor(m, host) {
  return {
    open: ({ address }) => {
      host.post(fromHost.opened(m.open(address)));
      host.searchChanged();
    },
    scroll: ({ bar, input, value }) => {
      if (m.scroll(bar, m.BarAction[input], value)) host.frame();
    },
    wheel: ({ bar, delta, mode }) => {
      // The unit by the browser's deltaMode, which WheelUnit's values follow.
      if (m.wheel(bar, delta, m.WheelUnit.values[mode])) host.frame();
    },
    create: () => {
      m.create();
      host.searchChanged();
    },
    remove: () => {
      m.remove();
      host.searchChanged();
    },
    again: () => {
      m.again();
      host.searchChanged();
    },
    seed: ({ seed }) => {
      m.createFrom(seed);
      host.searchChanged();
    },
    method: ({ method }) => {
      m.chooseMethod(method);
      host.searchChanged();
    },
    lesson: ({ step }) => {
      m.lesson(step);
      host.searchChanged();
    },
    time: ({ speed, paused }) => {
      m.setTimeControl(speed, paused);
      host.searchChanged();
    },
    step: () => {
      m.step();
      host.searchChanged();
    },
    language: ({ language }) => {
      m.setLanguage(language);
      host.frame();
    },
    want: () => host.wantFrame(),
    history: () => host.post(fromHost.history(m.historyCsv())),
    repeat: ({ setting, repeat, seed, index, count }) => {
      host.shard.keep(new m.RepetitionShard(setting, repeat, seed, index, count));
      host.schedule();
    },
    stop: () => {
      host.shard.release();
      host.schedule();
    },
  };
}

// A frame of the search for the page: its state, the picture (null: as
// last posted), the curve and the population (null: unchanged since
// `since`), with the buffers to transfer and the population's version.
function frameMessage(m, since) {
  const state = m.state();
  const pixels = m.pixels();
  const curve = m.curve(600);
  const population = m.population(since);
  const transfer = [];
  for (const line of [curve.best, curve.mean, curve.worst]) {
    transfer.push(line.generations.buffer, line.totals.buffer);
  }
  if (pixels) transfer.push(pixels.buffer);
  if (population) {
    for (const layout of population.layouts) transfer.push(layout.squares.buffer, layout.moves.buffer);
    transfer.push(population.overlaps.buffer);
  }
  return {
    message: fromHost.frame(state, pixels, curve, population),
    transfer,
    version: population ? population.version : since,
  };
}

// The options that make RechteckeModule an instance of `wasm`, the module's
// code compiled once on the page, instead of decoding and compiling the code
// again.
/**
 * @param {WebAssembly.Module} wasm
 * @returns {import('../rechtecke').ModuleOptions}
 */
export function instantiateWith(wasm) {
  return {
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm));
      return {};
    },
  };
}

// A worker's start: its first message brings the compiled module's code,
// of which the script before this one (RechteckeModule) makes an instance;
// then the host. Messages that come before the module is ready wait for it.
export function workerMain() {
  const waiting = [];
  /** @type {(message: import('./messages.js').ToHost) => void} */
  let handle = (message) => {
    waiting.push(message);
  };
  self.onmessage = (event) => {
    self.onmessage = (e) => handle(e.data);
    RechteckeModule(instantiateWith(event.data.wasm)).then((m) => {
      handle = searchHost(m, (message, transfer) => self.postMessage(message, { transfer }));
      self.postMessage(fromHost.ready());
      waiting.forEach(handle);
    });
  };
}
