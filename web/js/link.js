// The link of what the page shows: the module writes it (TRecordedForm),
// the address bar follows it, and "Link kopieren" copies it.

import { $ } from './dom.js';

const base = () => location.href.split(/[?#]/)[0];

// The address bar holds the link, so that a bookmark or a copied address
// replays the page.
/**
 * @param {string} query
 */
export function followLink(query) {
  const address = `${base()}?${query}`;
  if (address === location.href) return;
  try {
    history.replaceState(null, '', address);
  } catch {
    // Some browsers keep a file's address as it is.
  }
}

/**
 * @param {() => string} currentQuery
 */
export function setUpLinkCopy(currentQuery) {
  $('copy-link').addEventListener('click', async () => {
    const link = $('link');
    link.value = `${base()}?${currentQuery()}`;
    try {
      await navigator.clipboard.writeText(link.value);
    } catch {
      // No clipboard here (a file opened in some browsers): select it for
      // the user to copy.
      link.focus();
      link.select();
    }
  });
}
