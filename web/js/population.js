// The whole population under the picture: the ten layouts of the latest
// generation as the engine scored them (TPopulationModel), each a small
// picture with its number and total, the best and the parent marked, and
// in every child the squares that breeding threw to a new place apart from
// those it only shifted. For assistive technology a list whose items say
// the same in words.

import { $, german } from './dom.js';

const SCALE = 1 / 3;
const COLOURS = { kept: '#ff0000', shifted: '#ff0000', replaced: '#ffd000' };

export function setUpPopulation(texts) {
  const list = $('population');
  const width = Math.round(texts.width * SCALE);
  const height = Math.round(texts.height * SCALE);
  const items = Array.from({ length: 10 }, (_, i) => {
    const item = document.createElement('li');
    const canvas = document.createElement('canvas');
    canvas.setAttribute('aria-hidden', 'true');
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
    const caption = document.createElement('span');
    caption.className = 'layout-caption';
    item.append(canvas, caption);
    list.append(item);
    return { item, canvas, caption, number: i + 1 };
  });
  let shown = null;

  function role(population, i) {
    if (population.parent < 0) return 'gesät';
    if (i === population.parent) return 'Elternteil, aus der letzten Generation behalten';
    return `Kind von Anordnung ${population.parent + 1}`;
  }

  function draw(entry, layout, names) {
    const ratio = window.devicePixelRatio || 1;
    const canvas = entry.canvas;
    canvas.width = Math.round(width * ratio);
    canvas.height = Math.round(height * ratio);
    const context = canvas.getContext('2d');
    const scale = SCALE * ratio;
    context.fillStyle = '#000';
    context.fillRect(0, 0, canvas.width, canvas.height);
    context.lineWidth = 1;
    context.strokeStyle = '#008000';
    const s = layout.squares;
    for (let k = 0; k < layout.moves.length; ++k) {
      const x = s[4 * k] * scale;
      const y = s[4 * k + 1] * scale;
      const w = (s[4 * k + 2] - s[4 * k]) * scale;
      const h = (s[4 * k + 3] - s[4 * k + 1]) * scale;
      context.fillStyle = COLOURS[names[layout.moves[k]]];
      context.fillRect(x, y, w, h);
      context.strokeRect(x + 0.5, y + 0.5, Math.max(0, w - 1), Math.max(0, h - 1));
    }
  }

  // A frame's population, or null when it is as last shown.
  function show(population) {
    if (population === null) return;
    shown = population;
    const empty = population.layouts.length === 0;
    $('population-line').textContent = empty
      ? 'Noch keine Generation.'
      : `Generation ${german(population.generation)}: ` +
        (population.parent < 0
          ? 'die gesäten Anordnungen.'
          : `Anordnung ${population.parent + 1} wurde behalten, die neun anderen aus ihr gezüchtet.`);
    items.forEach((entry, i) => {
      const layout = population.layouts[i];
      entry.item.hidden = !layout;
      if (!layout) return;
      const best = i === population.best;
      const words = [`Summe ${german(layout.total)}`, role(population, i)];
      if (best) words.push('die beste, wird behalten');
      entry.caption.textContent = `${entry.number}: ${german(layout.total)}${best ? ' ★' : ''}`;
      entry.item.setAttribute('aria-label', `Anordnung ${entry.number}: ${words.join(', ')}`);
      entry.item.classList.toggle('best', best);
      entry.item.classList.toggle('parent', i === population.parent);
      draw(entry, layout, population.moveNames);
    });
  }

  window.addEventListener('resize', () => {
    if (shown) show(shown);
  });
  return { show };
}
