// The guided lesson: a step at a time, forward and back, each setting the
// page up as its link does (the module opens it) and saying what to look
// at and what to ask. The step that compares two settings starts the
// comparison below and shows its verdict in the lesson, so that the
// projector view shows it too.

import { $ } from './dom.js';
import { say } from './words.js';
import { toHost } from './messages.js';

/**
 * @param {import('../rechtecke').PageFacts} facts
 * @param {(message: import('./messages.js').ToHost) => void} send
 */
export function setUpLesson(facts, send) {
  const steps = facts.lessons.length;
  const panel = $('lesson');
  let step = 0;
  let compared = 0; // the step whose comparison was started

  const go = (to) => send(toHost.lesson(to));
  $('lesson-start').addEventListener('click', () => go(1));
  $('lesson-back').addEventListener('click', () => step > 1 && go(step - 1));
  $('lesson-next').addEventListener('click', () => step < steps && go(step + 1));
  $('lesson-end').addEventListener('click', () => go(0));

  // The comparison's verdict, once it has one.
  new MutationObserver(() => {
    if (step > 0 && facts.lessons[step - 1].compare) verdict();
  }).observe($('c-verdict'), { childList: true, characterData: true, subtree: true });
  function verdict() {
    const text = $('c-verdict').textContent;
    $('lesson-verdict').textContent = text ? say('lessonVerdict', { verdict: text }) : '';
  }

  function translate() {
    panel.hidden = step === 0;
    $('lesson-start').hidden = step > 0;
    if (step === 0) return;
    $('lesson-title').textContent = say('lessonStep', { step, steps, title: say(`lesson${step}Title`) });
    $('lesson-text').textContent = say(`lesson${step}Text`);
    $('lesson-question').textContent = say(`lesson${step}Question`);
    $('lesson-back').disabled = step === 1;
    $('lesson-next').disabled = step === steps;
    if (facts.lessons[step - 1].compare && compared === step) verdict();
  }

  // Starts the step's comparison: B's V and M, the runs and their seed, both
  // methods the window's search, against the bars the step set.
  function compare(setup) {
    const set = (id, value) => {
      $(id).value = String(value);
      $(id).dispatchEvent(new Event('change'));
    };
    set('compare-algorithm-a', 'ea');
    set('compare-algorithm-b', 'ea');
    set('compare-variation', setup.variation);
    set('compare-mutate', setup.mutate);
    set('repeat', setup.repeat);
    set('repeat-seed', setup.seed);
    $('lesson-verdict').textContent = '';
    $('compare-run').click();
  }

  return {
    // The host's state: the step shown (0: none).
    show(state) {
      if (state.lesson === step) return;
      step = state.lesson;
      translate();
      const setup = step > 0 ? facts.lessons[step - 1].compare : null;
      if (setup && compared !== step) {
        compared = step;
        compare(setup);
      }
      if (!setup) compared = 0;
    },
    translate,
  };
}
