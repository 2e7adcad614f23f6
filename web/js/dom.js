// What every part of the page uses: elements by id, numbers as German
// writes them.

export const $ = (id) => document.getElementById(id);

export const german = (value, digits = 0) => value.toLocaleString('de-DE', { maximumFractionDigits: digits });
