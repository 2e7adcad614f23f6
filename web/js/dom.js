// What every part of the page uses: elements by id.

/**
 * The page template's element `id`. Typed as any element: the template,
 * not the checker, says which kind each id is.
 * @param {string} id
 * @returns {any}
 */
export const $ = (id) => document.getElementById(id);

/**
 * The template's elements that `selector` finds.
 * @param {string} selector
 * @returns {HTMLElement[]}
 */
export const all = (selector) => [.../** @type {NodeListOf<HTMLElement>} */ (document.querySelectorAll(selector))];
