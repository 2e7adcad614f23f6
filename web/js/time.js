// The time control of the page's search: pause and go on, one generation
// at a time, and the speed. The host paces the search (TPace); the link
// keeps the choice. Space and the right arrow do the same where no field
// takes the key (the module names the keys).

import { $ } from './dom.js';
import { number, say } from './words.js';
import { toHost } from './messages.js';

/**
 * @param {import('../rechtecke').Module} m
 * @param {import('../rechtecke').PageFacts} facts
 * @param {(message: import('./messages.js').ToHost) => void} send
 */
export function setUpTimeControl(m, facts, send) {
  let state = null;
  const pause = $('pause');
  const step = $('step');
  const speed = $('speed');
  for (const value of facts.speeds) {
    const option = document.createElement('option');
    option.value = String(value);
    speed.append(option);
  }
  function translate() {
    for (const option of speed.options) {
      const value = Number(option.value);
      option.textContent =
        value === 0 ? say('speedMax') : value === 1 ? say('speedOne') : say('speedValue', { speed: number(value) });
    }
    if (state) show(state);
  }
  const time = (paused) => send(toHost.time(Number(speed.value), paused));
  pause.addEventListener('click', () => state && time(!state.paused));
  step.addEventListener('click', () => send(toHost.step()));
  speed.addEventListener('change', () => state && time(state.paused));

  document.addEventListener('keydown', (event) => {
    if (event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey || !state) return;
    const target = /** @type {Element} */ (event.target);
    if (target.closest?.('input, select, textarea')) return;
    const action = m.timeKey(event.key);
    const pauses = action === m.TimeKey.pauseOrGoOn;
    // Space on a button presses that button.
    if (action === null || (pauses && target.closest?.('button, summary'))) return;
    event.preventDefault();
    if (pauses) pause.click();
    else step.click();
  });

  function show(next) {
    state = next;
    pause.textContent = say(state.paused ? 'goOn' : 'pause');
    // A method's step scores as many layouts as a generation.
    step.textContent = say(state.shownMethod === 'ea' || state.shownMethod === '' ? 'step' : 'stepMethod');
    // Pause and go on are offered while a search runs, as a step is.
    pause.disabled = !state.running;
    step.disabled = !state.running;
    speed.value = String(state.speed);
  }
  translate();
  return { show, translate };
}
