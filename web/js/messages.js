// The one protocol between the page and the search's host (search_host.js,
// in a worker or on the page): a constructor for each message, to the host
// and from it, and dispatch, which hands a message to the handler of its
// kind. No other module spells a message's name.

/**
 * @typedef {import('../rechtecke').PageState} PageState
 * @typedef {import('../rechtecke').CurveFrame} CurveFrame
 * @typedef {import('../rechtecke').PopulationFrame} PopulationFrame
 * @typedef {import('../rechtecke').RunRecord} RunRecord
 * @typedef {import('../rechtecke').RepetitionSetting} RepetitionSetting
 * @typedef {import('../rechtecke').BarActionName} BarActionName
 */

/** What the page asks of the host. */
export const toHost = {
  /** @param {string} address the page's whole address, whose link opens */
  open: (address) => ({ type: /** @type {const} */ ('open'), address }),
  /**
   * A bar's input: a key's, a button's or the drag's.
   * @param {number} bar @param {BarActionName} input @param {number} [value] the drag's place
   */
  scroll: (bar, input, value = 0) => ({ type: /** @type {const} */ ('scroll'), bar, input, value }),
  /** @param {number} bar @param {number} delta @param {number} mode the browser's deltaMode */
  wheel: (bar, delta, mode) => ({ type: /** @type {const} */ ('wheel'), bar, delta, mode }),
  create: () => ({ type: /** @type {const} */ ('create') }),
  remove: () => ({ type: /** @type {const} */ ('remove') }),
  again: () => ({ type: /** @type {const} */ ('again') }),
  /** @param {number} seed a start state typed in */
  seed: (seed) => ({ type: /** @type {const} */ ('seed'), seed }),
  /** @param {string} method "ea" or a method the page runs */
  method: (method) => ({ type: /** @type {const} */ ('method'), method }),
  /** @param {number} step a step of the lesson, 0 to leave it */
  lesson: (step) => ({ type: /** @type {const} */ ('lesson'), step }),
  /** @param {number} speed @param {boolean} paused */
  time: (speed, paused) => ({ type: /** @type {const} */ ('time'), speed, paused }),
  step: () => ({ type: /** @type {const} */ ('step') }),
  /** @param {string} language "de" or "en" */
  language: (language) => ({ type: /** @type {const} */ ('language'), language }),
  /** The page can draw a frame. */
  want: () => ({ type: /** @type {const} */ ('want') }),
  /** The search's history as CSV, for "Verlauf speichern". */
  history: () => ({ type: /** @type {const} */ ('history') }),
  /**
   * Shard `index` of `count` of `repeat` runs of a setting.
   * @param {RepetitionSetting} setting @param {number} repeat @param {number} seed
   * @param {number} index @param {number} count
   */
  repeat: (setting, repeat, seed, index, count) => ({
    type: /** @type {const} */ ('repeat'),
    setting,
    repeat,
    seed,
    index,
    count,
  }),
  /** The repetitions' shard is given up. */
  stop: () => ({ type: /** @type {const} */ ('stop') }),
};

/** What the host posts to the page. */
export const fromHost = {
  /** A worker's module is ready for messages. */
  ready: () => ({ type: /** @type {const} */ ('ready') }),
  /** @param {string} error why the link was refused, or "" */
  opened: (error) => ({ type: /** @type {const} */ ('opened'), error }),
  /**
   * @param {PageState} state @param {Uint8ClampedArray | null} pixels null: as last posted
   * @param {CurveFrame} curve @param {PopulationFrame | null} population null: as last posted
   */
  frame: (state, pixels, curve, population) => ({
    type: /** @type {const} */ ('frame'),
    state,
    pixels,
    curve,
    population,
  }),
  /** @param {string} csv */
  history: (csv) => ({ type: /** @type {const} */ ('history'), csv }),
  /** @param {RunRecord[]} runs made since the last @param {boolean} done the shard is made */
  runs: (runs, done) => ({ type: /** @type {const} */ ('runs'), runs, done }),
};

/**
 * @typedef {{ [K in keyof typeof toHost]: ReturnType<(typeof toHost)[K]> }} ToHostMessages
 * @typedef {{ [K in keyof typeof fromHost]: ReturnType<(typeof fromHost)[K]> }} FromHostMessages
 * @typedef {ToHostMessages[keyof ToHostMessages]} ToHost
 * @typedef {FromHostMessages[keyof FromHostMessages]} FromHost
 */

/**
 * Hands `message` to the handler of its kind; a kind without one is left
 * alone (a receiver may want only some).
 * @template {{ type: string }} M
 * @param {M} message
 * @param {{ [K in M['type']]?: (message: Extract<M, { type: K }>) => void }} handlers
 */
export function dispatch(message, handlers) {
  const handle = /** @type {((message: M) => void) | undefined} */ (
    /** @type {Record<string, unknown>} */ (handlers)[message.type]
  );
  handle?.(message);
}
