// Where the search runs: a host in a Web Worker made from the page's own
// scripts (a blob: URL, which the page's Content-Security-Policy allows), or
// the same host on the page itself where no worker starts. Both take and
// post the same messages (messages.js).

import { $ } from './dom.js';
import { instantiateWith, searchHost } from './search_host.js';
import { dispatch, toHost } from './messages.js';

let workerUrl = null;
let wasm = null; // the module's code, compiled once

// An instance of the module on the page. Its code, base64 text in the page,
// is compiled once, at the first call; every worker gets the compiled code
// (see startWorker).
/**
 * @returns {Promise<import('../rechtecke').Module>}
 */
export async function loadModule() {
  if (!wasm) {
    const code = await fetch(`data:application/wasm;base64,${$('wasm').textContent.trim()}`);
    wasm = await WebAssembly.compile(await code.arrayBuffer());
  }
  return RechteckeModule(instantiateWith(wasm));
}

// A host in a new worker, once its module is ready; null where the browser
// starts none (some forbid workers from a file) or hands it no compiled
// code. Needs loadModule first.
/**
 * @param {(message: import('./messages.js').FromHost) => void} onMessage
 * @returns {Promise<{ send: (message: import('./messages.js').ToHost) => void, stop: () => void } | null>}
 */
export function startWorker(onMessage) {
  return new Promise((resolve) => {
    let worker;
    try {
      workerUrl ??= URL.createObjectURL(
        new Blob([$('module').textContent, '\n', $('host').textContent, '\nRechteckeHost.workerMain();\n'], {
          type: 'text/javascript',
        }),
      );
      worker = new Worker(workerUrl);
      worker.postMessage({ wasm });
    } catch {
      resolve(null);
      return;
    }
    worker.onerror = (event) => {
      event.preventDefault();
      worker.terminate();
      resolve(null);
    };
    worker.onmessage = (event) => {
      dispatch(event.data, {
        ready: () => {
          worker.onerror = null;
          worker.onmessage = (e) => onMessage(e.data);
          resolve({ send: (message) => worker.postMessage(message), stop: () => worker.terminate() });
        },
      });
    };
  });
}

// The host on the page itself: slices of time between the page's own work.
/**
 * @param {import('../rechtecke').Module} m
 * @param {(message: import('./messages.js').FromHost) => void} onMessage
 * @returns {{ send: (message: import('./messages.js').ToHost) => void, stop: () => void }}
 */
export function pageHost(m, onMessage) {
  const handle = searchHost(m, (message) => queueMicrotask(() => onMessage(message)));
  return {
    send: (message) => queueMicrotask(() => handle(message)),
    stop: () => handle(toHost.stop()),
  };
}
