// The whole population under the picture: the ten layouts of the latest
// generation as the engine scored them (TPopulationModel), each a small
// picture with its number and total (a child's with the difference to its
// parent's), the best and the parent marked, and in every child the squares
// that breeding threw to a new place apart from those it only shifted,
// each shifted one with a line from where it stood in the parent. For
// assistive technology a list whose items say the same in words.

import { $ } from './dom.js';
import { number, say } from './words.js';

const SCALE = 1 / 3;
const COLOURS = { kept: '#ff0000', shifted: '#ff0000', replaced: '#ffd000' };

/**
 * @param {import('../rechtecke').PageFacts} facts
 */
export function setUpPopulation(facts) {
  const list = $('population');
  const width = Math.round(facts.width * SCALE);
  const height = Math.round(facts.height * SCALE);
  const items = Array.from({ length: facts.populationSize }, (_, i) => {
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
    if (population.method) return say(i === 0 ? 'layoutCurrent' : 'layoutBestSoFar');
    if (population.parent < 0) return say('layoutSeeded');
    if (i === population.parent) return say('layoutParent');
    return say('layoutChild', { parent: population.parent + 1 });
  }

  function draw(entry, layout, names, parent) {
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
    // Where each shifted square came from: its outline in the parent and a
    // line from that place to its own. (A square thrown to a new place keeps
    // its colour.)
    if (!parent || parent === layout) return;
    const p = parent.squares;
    const centre = (q, k, at) => ((q[4 * k + at] + q[4 * k + at + 2]) / 2) * scale;
    context.strokeStyle = '#ffffff';
    context.beginPath();
    for (let k = 0; k < layout.moves.length; ++k) {
      if (names[layout.moves[k]] !== 'shifted') continue;
      const x = Math.round(p[4 * k] * scale) + 0.5;
      const y = Math.round(p[4 * k + 1] * scale) + 0.5;
      context.rect(
        x,
        y,
        Math.round((p[4 * k + 2] - p[4 * k]) * scale) - 1,
        Math.round((p[4 * k + 3] - p[4 * k + 1]) * scale) - 1,
      );
      context.moveTo(centre(p, k, 0), centre(p, k, 1));
      context.lineTo(centre(s, k, 0), centre(s, k, 1));
    }
    context.stroke();
  }

  // A frame's population, or null when it is as last shown.
  function show(population) {
    if (population === null) return;
    shown = population;
    // A method holds two layouts, not a population: the panel says so.
    for (const [id, key] of [
      ['population-summary', 'populationSummary'],
      ['population-help', 'populationHelp'],
    ]) {
      $(id).dataset.word = population.method ? `${key}Method` : key;
      $(id).textContent = say($(id).dataset.word);
    }
    const empty = population.layouts.length === 0;
    const generation = number(population.generation);
    $('population-line').textContent = empty
      ? say('populationNone')
      : population.method
        ? say('populationMethod', { generation, method: say(`method_${population.method}`) })
        : population.parent < 0
          ? say('populationSeeded', { generation, best: population.best + 1 })
          : say('populationBred', { generation, parent: population.parent + 1, best: population.best + 1 });
    items.forEach((entry, i) => {
      const layout = population.layouts[i];
      entry.item.hidden = !layout;
      if (!layout) return;
      const best = i === population.best;
      const roles = [role(population, i)];
      // A child's total beside its parent's: the difference breeding made.
      const parent = population.parent >= 0 ? population.layouts[population.parent] : null;
      const difference = parent && i !== population.parent ? layout.total - parent.total : null;
      if (difference !== null) {
        roles.push(
          say(difference > 0 ? 'layoutMore' : difference < 0 ? 'layoutLess' : 'layoutEqual', {
            difference: number(Math.abs(difference)),
          }),
        );
      }
      if (best && !population.method) roles.push(say('layoutBest'));
      const signed =
        difference === null
          ? ''
          : ` (${difference > 0 ? '+' : difference < 0 ? '−' : '±'}${number(Math.abs(difference))})`;
      entry.caption.textContent = `${entry.number}: ${number(layout.total)}${signed}${best ? ' ★' : ''}`;
      entry.item.setAttribute(
        'aria-label',
        say('layoutName', { number: entry.number, total: number(layout.total), role: roles.join(', ') }),
      );
      entry.item.classList.toggle('best', best);
      entry.item.classList.toggle('parent', i === population.parent);
      draw(entry, layout, population.moveNames, population.parent >= 0 ? population.layouts[population.parent] : null);
    });
  }

  window.addEventListener('resize', () => {
    if (shown) show(shown);
  });
  return { show };
}
