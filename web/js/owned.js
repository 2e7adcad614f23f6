// What the module's classes make (RepetitionResults, RepetitionShard) lives
// in the module's memory until it is deleted. A keeper owns such things:
// it holds one at a time, and it alone deletes them, the one it held when
// it takes the next or lets it go, and one handed to it only to be freed.

/**
 * @template T
 * @param {(value: T) => import('../rechtecke').Owned[]} parts what of a value lives in the module
 */
export function keeper(parts) {
  /** @type {T | null} */
  let held = null;
  /** @param {T} value */
  const free = (value) => parts(value).forEach((owned) => owned.delete());
  return {
    /** The value held, or null. */
    get: () => held,
    /** Holds `value`, freeing the one held before. @param {T} value */
    keep(value) {
      if (held !== null && held !== value) free(held);
      held = value;
    },
    /** Frees the value held and holds none. */
    release() {
      if (held !== null) free(held);
      held = null;
    },
    /** Frees `value`, which is not to be held (unless it is the one held). @param {T} value */
    discard(value) {
      if (value !== held) free(value);
    },
  };
}
