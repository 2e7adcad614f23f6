// The picture for a classroom: the overlaps drawn thickly in an overlay
// above the canvas (never into it: the canvas keeps the engine's pixels),
// and a full screen in which the picture and its controls are as large as
// the screen allows.

import { $ } from './dom.js';
import { say } from './words.js';

export function setUpStage(texts) {
  const show = $('show');
  const picture = $('picture');
  const overlay = $('overlay');
  const highlight = $('highlight');
  const button = $('fullscreen');
  let overlaps = new Int32Array(0);

  function draw() {
    overlay.hidden = !highlight.checked;
    if (overlay.hidden) return;
    const ratio = window.devicePixelRatio || 1;
    const box = picture.getBoundingClientRect();
    overlay.width = Math.max(1, Math.round(box.width * ratio));
    overlay.height = Math.max(1, Math.round(box.height * ratio));
    const scale = overlay.width / texts.width;
    const context = overlay.getContext('2d');
    context.clearRect(0, 0, overlay.width, overlay.height);
    const line = Math.max(3, 3 * ratio);
    context.lineWidth = line;
    context.strokeStyle = '#ffff00';
    context.fillStyle = 'rgba(255, 255, 0, 0.35)';
    for (let k = 0; k + 3 < overlaps.length; k += 4) {
      const x = overlaps[k] * scale;
      const y = overlaps[k + 1] * scale;
      const w = (overlaps[k + 2] - overlaps[k]) * scale;
      const h = (overlaps[k + 3] - overlaps[k + 1]) * scale;
      context.fillRect(x, y, w, h);
      // A small overlap still shows: its outline is at least a line wide.
      context.strokeRect(x - line / 2, y - line / 2, w + line, h + line);
    }
  }
  highlight.addEventListener('change', draw);

  // In full screen the picture, its controls and the population (when
  // open) are zoomed alike, as far as the screen allows; the canvas keeps
  // its pixels.
  function fit() {
    const parts = [...show.children];
    for (const part of parts) part.style.zoom = '';
    const full = document.fullscreenElement === show;
    button.textContent = say(full ? 'fullscreenEnd' : 'fullscreen');
    if (full) {
      const boxes = parts.map((part) => part.getBoundingClientRect()).filter((box) => box.width > 0);
      const width = Math.max(...boxes.map((b) => b.right)) - Math.min(...boxes.map((b) => b.left));
      const height = Math.max(...boxes.map((b) => b.bottom)) - Math.min(...boxes.map((b) => b.top));
      // A little room for the gaps, which the zoom does not widen.
      const factor = 0.95 * Math.min(window.innerWidth / width, window.innerHeight / height);
      for (const part of parts) part.style.zoom = String(Math.max(1, factor));
    }
    draw();
  }
  button.hidden = !document.fullscreenEnabled;
  button.addEventListener('click', () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else show.requestFullscreen().catch(() => {});
  });
  document.addEventListener('fullscreenchange', fit);
  // The screen's size may come after the change: fitted anew.
  window.addEventListener('resize', fit);
  // Opened or closed, the population changes what full screen must hold.
  $('population-panel').addEventListener('toggle', fit);

  return {
    // A frame's population (null: as before): the best layout's overlaps.
    show(population) {
      if (population) overlaps = population.overlaps;
      button.textContent = say(document.fullscreenElement === show ? 'fullscreenEnd' : 'fullscreen');
      draw();
    },
  };
}
