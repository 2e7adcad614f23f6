// What every part of the page uses: elements by id.

export const $ = (id) => document.getElementById(id);
