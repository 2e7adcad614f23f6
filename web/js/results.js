// What the repetitions and the comparison both say of a setting's runs:
// the setting as the module takes it and as its line names it, a batch's
// progress, and a setting's figures in words (summary.csv's), an infinite
// figure saying why.

import { number, say } from './words.js';

// The bars' setting as the module takes it: {numbers, size, variation, mutate}.
/**
 * @param {import('../rechtecke').PageFacts} facts
 * @param {import('../rechtecke').PageState} state
 * @returns {import('../rechtecke').RepetitionSetting}
 */
export const settingOf = (facts, state) =>
  // The bars' keys are the setting's fields.
  /** @type {import('../rechtecke').RepetitionSetting} */ (
    /** @type {unknown} */ (Object.fromEntries(facts.bars.map((bar, i) => [bar.key, state.bars[i].position])))
  );

/**
 * @param {import('../rechtecke').PageFacts} facts
 * @param {import('../rechtecke').RepetitionSetting} setting
 * @param {number} seed
 */
export const settingText = (facts, setting, seed) =>
  say('settingValue', {
    // By its parameters' letters, as the tools' files name a setting.
    bars: facts.bars.map((bar) => `${bar.letter} ${setting[bar.key]}`).join(', '),
    seed,
  });

// The progress of a batch, with the time left once a run is in.
/**
 * @param {import('../rechtecke').Module} m
 * @param {number} made
 * @param {number} total
 * @param {number} startedAt
 */
export function progress(m, made, total, startedAt) {
  const left = m.secondsLeft(made, total - made, (performance.now() - startedAt) / 1000);
  return (
    say('repeatProgress', { made: number(made), total: number(total) }) +
    (left >= 0 ? say('repeatLeft', { seconds: number(Math.ceil(left)) }) : '')
  );
}

const percent = (v) => say('percent', { value: number(v * 100, 1) });

// An infinite figure says why, in the words the module names: no run
// finished at all, or not all of them (a median or a bound past the
// finished runs).
/**
 * @param {number} v
 * @param {string} infinityKey
 */
export const figure = (v, infinityKey) => (v === Infinity ? say(infinityKey) : number(v, 1));

// A bound of an interval: infinite beside an infinite estimate, it says ∞
// alone, the estimate having said why.
/**
 * @param {number} v
 * @param {number} estimate
 * @param {string} infinityKey
 */
export const bound = (v, estimate, infinityKey) =>
  v === Infinity && estimate === Infinity ? say('infinity') : figure(v, infinityKey);

// A setting's summary as the results' rows say it.
/**
 * @param {import('../rechtecke').SummaryRecord} s
 */
export function summaryTexts(s) {
  return {
    success: say('successValue', {
      rate: percent(s.successRate),
      finished: number(s.finished),
      runs: number(s.runs),
      low: percent(s.successLow),
      high: percent(s.successHigh),
    }),
    ert: say('ertValue', {
      ert: figure(s.ert, s.infinityKey),
      low: bound(s.ertLow, s.ert, s.infinityKey),
      high: bound(s.ertHigh, s.ert, s.infinityKey),
    }),
    median:
      s.medianAllLow !== null
        ? say('medianValue', {
            median: figure(s.medianAll, s.infinityKey),
            low: bound(s.medianAllLow, s.medianAll, s.infinityKey),
            high: bound(s.medianAllHigh, s.medianAll, s.infinityKey),
          })
        : figure(s.medianAll, s.infinityKey),
  };
}
