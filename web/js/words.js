// The page's texts in its language: the module's one table of words (a key
// per text, a column per language), places such as {target} filled in, and
// numbers as the language writes them (100.000 or 100,000).

import { all } from './dom.js';

let words = {};
let locale = 'de-DE';
let language = 'de';
let fixed = {}; // what static texts' places hold: the target, the budget, ...

// `values()` gives what the static texts' places hold, written in the new
// language.
/**
 * @param {import('../rechtecke').Module} m
 * @param {string} code
 * @param {() => Record<string, string | number>} values
 */
export function useLanguage(m, code, values) {
  language = code;
  locale = code === 'de' ? 'de-DE' : 'en-US';
  words = m.words(code);
  fixed = values();
  document.documentElement.lang = code;
}

/**
 * @param {number} value
 * @param {number} [digits]
 */
export const number = (value, digits = 0) => value.toLocaleString(locale, { maximumFractionDigits: digits });

// The text of `key` with its places filled; a key the table lacks is an
// error the page's tests see.
/**
 * @param {string} key
 * @param {Record<string, string | number>} [values]
 */
export function say(key, values = {}) {
  const text = words[key];
  if (text === undefined) {
    console.error(`rechtecke: no text "${key}" in ${language}`);
    return key;
  }
  return text.replace(/\{(\w+)\}/g, (_, name) => String(values[name] ?? fixed[name] ?? `{${name}}`));
}

// The static texts of the page: data-word for the text, data-word-aria-label
// and data-word-title for those attributes.
export function translate() {
  for (const el of all('[data-word]')) el.textContent = say(el.dataset.word);
  for (const el of all('[data-word-aria-label]')) {
    el.setAttribute('aria-label', say(el.dataset.wordAriaLabel));
  }
}

// Why a field was refused (the module's FieldError), in the page's language.
/**
 * @param {import('../rechtecke').FieldError} error
 */
export const refusal = (error) =>
  say(error.leadingZero ? 'fieldExpectedNoZeros' : 'fieldExpected', {
    field: say(error.field),
    min: number(error.min),
    max: number(error.max),
    text: error.text,
  });
