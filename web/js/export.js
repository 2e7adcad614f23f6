// What the page saves: the picture as PNG, the search's improvements as
// history.csv (written by the module), and the zoom of the picture.

import { $ } from './dom.js';
import { toHost } from './messages.js';

/**
 * @param {Blob} blob
 * @param {string} name
 */
export function download(blob, name) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 1000);
}

// Returns what the host's history message goes to.
/**
 * @param {(message: import('./messages.js').ToHost) => void} send
 */
export function setUpExports(send) {
  const picture = $('picture');
  $('save-picture').addEventListener('click', () => {
    picture.toBlob((blob) => download(blob, 'rechtecke.png'), 'image/png');
  });
  $('save-history').addEventListener('click', () => send(toHost.history()));
  return (csv) => download(new Blob([csv], { type: 'text/csv' }), 'history.csv');
}

// The picture enlarged in whole pixels, or as large as the window allows.
/**
 * @param {number} width
 * @param {number} height
 */
export function setUpZoom(width, height) {
  $('picture').style.aspectRatio = `${width} / ${height}`;
  const picture = $('picture');
  const zoom = () => {
    const choice = $('zoom').value;
    let factor = Number(choice);
    if (choice === 'fit') {
      const room = Math.min((window.innerWidth - 260) / width, (window.innerHeight - 80) / height);
      factor = Math.max(1, Math.floor(room));
    }
    // The height follows the width; a narrow screen shrinks both to fit.
    picture.style.width = `${width * factor}px`;
  };
  $('zoom').addEventListener('change', zoom);
  window.addEventListener('resize', () => {
    if ($('zoom').value === 'fit') zoom();
  });
  zoom();
}
