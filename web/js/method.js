// The method beside the picture: the window's search, or random search,
// the hill climber or annealing on the same problem, live. The module runs
// each (a step scores ten layouts, as a generation does) and says which
// one shows; the words beside the picture say what the chosen one does.
// The comparison's two method lists are filled from the same list.

import { $ } from './dom.js';
import { say } from './words.js';
import { toHost } from './messages.js';

/**
 * @param {import('../rechtecke').PageFacts} facts
 */
export function setUpMethod(facts) {
  for (const select of document.querySelectorAll('select[data-methods]')) {
    for (const name of facts.methods) {
      const option = document.createElement('option');
      option.value = name;
      option.dataset.word = `method_${name}`;
      select.append(option);
    }
  }
  const select = $('method');
  let chosen = 'ea';
  const explain = () => {
    $('method-explain').textContent = say(`methodExplain_${chosen}`);
  };
  explain();
  return {
    // Choices go to the search's host once there is one.
    listen(send) {
      select.addEventListener('change', () => send(toHost.method(select.value)));
    },
    // The host's state: the method chosen.
    show(state) {
      if (state.method === chosen && select.value === chosen) return;
      chosen = state.method;
      select.value = chosen;
      explain();
    },
    translate: explain,
  };
}
