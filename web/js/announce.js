// What a screen reader hears of the search: the status, the generation and
// the total, politely, at once after a step, a pause, a go-on and the end,
// and while a search runs at most every facts.announceEvery milliseconds
// (the module's), so that the reader is not drowned.

import { $ } from './dom.js';
import { number, say } from './words.js';

/**
 * @param {import('../rechtecke').PageFacts} facts
 */
export function setUpAnnouncements(facts) {
  const region = $('announce');
  let told = null; // what was last said of: {generations, running, paused}
  let toldAt = -Infinity;

  function show(state) {
    if (state.generations === 0) return;
    const now = performance.now();
    const turned =
      told === null ||
      state.running !== told.running ||
      state.paused !== told.paused ||
      (state.paused && state.generations !== told.generations);
    if (!turned && !(state.running && now - toldAt >= facts.announceEvery)) return;
    if (!turned && state.generations === told.generations) return;
    told = { generations: state.generations, running: state.running, paused: state.paused };
    toldAt = now;
    region.textContent = say('announce', {
      status: say(state.status),
      generation: number(state.generations),
      area: say('areaName'),
      total: state.area,
    });
  }
  return { show };
}
