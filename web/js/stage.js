// The picture for a classroom: the overlaps drawn thickly in an overlay
// above the canvas (never into it: the canvas keeps the engine's pixels),
// and the projector view in full screen.

import { $ } from './dom.js';
import { say } from './words.js';

/**
 * @param {import('../rechtecke').PageFacts} facts
 */
export function setUpStage(facts) {
  const picture = $('picture');
  const overlay = $('overlay');
  const highlight = $('highlight');
  const button = $('fullscreen');
  let overlaps = new Int32Array(0);

  function draw() {
    overlay.hidden = !highlight.checked;
    if (!overlay.hidden) drawOverlaps(overlay, picture.getBoundingClientRect(), facts.width, overlaps);
  }
  highlight.addEventListener('change', draw);

  // The projector view: the whole of #top on the screen, laid out for a
  // screen of 1920 x 1080 CSS px (text 24 px, targets 44 px) and zoomed
  // alike to the screen's size; the picture's panel zoomed on its own to
  // about 72 % of the height, as far as the right column keeps 712 px (five
  // layouts of the population a row). The canvas keeps its pixels, and the
  // overlaps are highlighted there unless the user turns that off.
  const top = $('top');
  const form = $('form');
  let highlightBefore = null; // [highlighted, population open] before the view
  function fit() {
    top.style.zoom = top.style.width = top.style.height = form.style.zoom = '';
    const full = document.fullscreenElement === top;
    button.textContent = say(full ? 'fullscreenEnd' : 'fullscreen');
    // A phone or a narrow window keeps the page's column (page.css).
    const projector = full && window.innerWidth >= 1000 && window.innerWidth >= window.innerHeight;
    top.classList.toggle('projector', projector);
    // The view highlights the overlaps and shows the population; left, both
    // are as the user had them.
    const panel = $('population-panel');
    if (full && highlightBefore === null) {
      highlightBefore = [highlight.checked, panel.open];
      highlight.checked = true;
      panel.open = true;
    }
    if (projector) {
      zoomProjector(top, form, facts);
    } else {
      $('curve').style.width = '';
    }
    if (!full && highlightBefore !== null) {
      [highlight.checked, panel.open] = highlightBefore;
      highlightBefore = null;
    }
    draw();
  }
  button.hidden = !document.fullscreenEnabled;
  button.addEventListener('click', () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else top.requestFullscreen().catch(() => {});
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
      button.textContent = say(document.fullscreenElement === top ? 'fullscreenEnd' : 'fullscreen');
      draw();
    },
  };
}

// The overlaps drawn thickly on the overlay, which covers the picture's box
// in device pixels; the picture is `width` pixels wide.
function drawOverlaps(overlay, box, width, overlaps) {
  const ratio = window.devicePixelRatio || 1;
  overlay.width = Math.max(1, Math.round(box.width * ratio));
  overlay.height = Math.max(1, Math.round(box.height * ratio));
  const scale = overlay.width / width;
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

const PAD = 12;
const GAP = 16;

// The projector view's zoom: #top laid out for 1920 x 1080 and zoomed alike
// to the screen, the picture's panel zoomed on its own (see setUpStage).
function zoomProjector(top, form, facts) {
  const zoom = Math.min(window.innerWidth / 1920, window.innerHeight / 1080);
  const width = window.innerWidth / zoom;
  const height = window.innerHeight / zoom;
  Object.assign(top.style, { zoom: String(zoom), width: `${width}px`, height: `${height}px` });
  // The panel at 1:1, in the view's pixels.
  const box = form.getBoundingClientRect();
  const [w, h] = [box.width / zoom, box.height / zoom];
  const z = Math.max(1, Math.min((0.72 * height) / facts.height, (width - 712 - 2 * PAD - GAP) / w));
  form.style.zoom = String(z);
  top.style.setProperty('--side', `${width - 2 * PAD - GAP - w * z}px`);
  // A few pixels to spare, so that rounding never wraps it to the right.
  top.style.setProperty('--under', `${Math.floor(height - 2 * PAD - 8 - h * z - 4)}px`);
  $('curve').style.width = `${w * z}px`;
}
