// When the page draws: the host posts a frame when the page asked for one
// (once an animation frame comes, which a hidden tab never gets), after
// each input, and when the search comes to rest. A finished search asks
// for nothing.

import { toHost } from './messages.js';

/**
 * @param {(message: import('./messages.js').ToHost) => void} send
 */
export function frameScheduler(send) {
  return {
    // A frame came; while the search runs the next is asked for at the
    // next animation frame.
    arrived(running) {
      if (running) requestAnimationFrame(() => send(toHost.want()));
    },
  };
}
