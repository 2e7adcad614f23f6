// The same run again, and a run from a seed typed in: the search shown
// made again from its start (its bars, seed and changes, as its link
// replays it), or a new one of the bars' setting from the seed in the
// field. The field shows the seed of the search shown, or the one the next
// "Rechtecke erstellen" starts from; the module checks what is typed.

import { $ } from './dom.js';
import { refusal, say } from './words.js';
import { toHost } from './messages.js';

/**
 * @param {import('../rechtecke').Module} m
 * @param {(message: import('./messages.js').ToHost) => void} send
 */
export function setUpRunAgain(m, send) {
  let state = null;
  const again = $('again');
  const field = $('seed');
  const line = $('seed-line');
  again.addEventListener('click', () => send(toHost.again()));
  $('seed-form').addEventListener('submit', (event) => {
    event.preventDefault();
    const typed = m.seedField(field.value.trim());
    if (typed.error) {
      line.textContent = say('seedNotStarted', { reason: refusal(typed.error) });
      return;
    }
    line.textContent = '';
    send(toHost.seed(typed.seed));
  });
  field.addEventListener('input', () => {
    line.textContent = '';
  });

  function show(next) {
    state = next;
    again.disabled = !state.shown;
    // What is being typed stays.
    if (document.activeElement !== field) {
      field.value = String(state.shown ? state.startState : state.randomState);
    }
  }
  function translate() {
    if (state) show(state);
  }
  return { show, translate };
}
