// Line charts on white canvases: the live curve of the search and the
// repetitions' runtime distribution.

import { number, say } from './words.js';

// x from 1, linear or logarithmic; y linear from 0 or logarithmic from 1;
// `lines` are [xs, ys, colour, dashed], `marks` [xs, ys, colour] dots.
// `font` is the text's size in the canvas's pixels; the margins follow it,
// and `aside` more pixels on the right are left for a legend there.
export function chart(
  canvas,
  { xTitle, yTitle, xMax, xLog = false, yMax, yLog, lines, marks = [], font = 12, aside = 0 },
) {
  const context = canvas.getContext('2d');
  const k = font / 12;
  const left = 60 * k;
  const right = 24 * k + aside;
  const top = 10 * k;
  const bottom = 36 * k;
  const w = canvas.width - left - right;
  const h = canvas.height - top - bottom;
  context.clearRect(0, 0, canvas.width, canvas.height);
  context.fillStyle = '#fff';
  context.fillRect(0, 0, canvas.width, canvas.height);
  const sx = xLog
    ? (x) => left + (Math.log10(Math.max(1, x)) / Math.log10(xMax)) * w
    : (x) => left + (xMax > 1 ? (x - 1) / (xMax - 1) : 0) * w;
  const sy = yLog
    ? (y) => top + h - (Math.log10(Math.max(1, y)) / Math.log10(yMax)) * h
    : (y) => top + h - (y / yMax) * h;
  context.strokeStyle = '#000';
  context.lineWidth = 1;
  context.strokeRect(left + 0.5, top + 0.5, w, h);
  context.fillStyle = '#000';
  context.font = `${font}px "DejaVu Sans", sans-serif`;
  context.textAlign = 'center';
  context.fillText(xTitle, left + w / 2, canvas.height - 4 * k);
  const xTicks = xLog ? Array.from({ length: Math.round(Math.log10(xMax)) + 1 }, (_, k) => 10 ** k) : [1, xMax];
  for (const t of xTicks) context.fillText(number(t), sx(t), top + h + 14 * k);
  context.textAlign = 'right';
  const yTicks = yLog ? Array.from({ length: Math.round(Math.log10(yMax)) + 1 }, (_, k) => 10 ** k) : [0, 0.5, 1];
  for (const t of yTicks)
    context.fillText(yLog ? number(t) : say('percent', { value: t * 100 }), left - 4 * k, sy(t) + 4 * k);
  // The y axis's title along it where it fits.
  if (context.measureText(yTitle).width <= h) {
    context.save();
    context.translate(12 * k, top + h / 2);
    context.rotate(-Math.PI / 2);
    context.textAlign = 'center';
    context.fillText(yTitle, 0, 0);
    context.restore();
  } else {
    // Else in the lower left corner, on the x axis's title's line.
    context.textAlign = 'left';
    context.fillText(yTitle, 4 * k, canvas.height - 4 * k);
  }
  for (const [xs, ys, colour, dashed] of lines) {
    if (xs.length === 0) continue;
    context.strokeStyle = colour;
    context.lineWidth = (dashed ? 1 : 2) * k;
    context.setLineDash(dashed ? [5 * k, 4 * k] : []);
    context.beginPath();
    xs.forEach((x, i) => (i ? context.lineTo(sx(x), sy(ys[i])) : context.moveTo(sx(x), sy(ys[i]))));
    context.stroke();
    context.setLineDash([]);
  }
  for (const [xs, ys, colour] of marks) {
    context.fillStyle = colour;
    xs.forEach((x, i) => {
      context.beginPath();
      context.arc(sx(x), sy(ys[i]), 3 * k, 0, 2 * Math.PI);
      context.fill();
    });
  }
}

const FALL_COLOUR = '#0a2470';

// The search's best total as a staircase that never rises, each fall
// marked, and the mean and worst total by generation, on a log axis, the
// target dashed.
// A method's curve has steps on its axis and the total of the layout it
// holds in place of the mean.
// At a larger font (the projector view) the legend stands beside the plot.
/**
 * @param {HTMLCanvasElement} canvas
 * @param {import('../rechtecke').CurveFrame} curve
 * @param {number} target
 * @param {number} [font]
 */
export function drawCurve(canvas, { best, mean, worst, falls, method, xMax, yMax }, target, font = 12) {
  const entries = [
    [say('curveBest'), '#1f4fbf'],
    [say('curveFalls'), FALL_COLOUR],
    [say(method ? 'curveCurrent' : 'curveMean'), '#e07000'],
    ...(method ? [] : [[say('curveWorst'), '#c0c0c0']]),
  ];
  const beside = font > 12;
  chart(canvas, {
    xTitle: say(method ? (beside ? 'curveXStepsShort' : 'curveXSteps') : 'curveX'),
    yTitle: say(beside ? 'curveYShort' : 'curveY'),
    xMax,
    yMax,
    yLog: true,
    lines: [
      [worst.generations, worst.totals, '#c0c0c0', false],
      [mean.generations, mean.totals, '#e07000', false],
      [best.generations, best.totals, '#1f4fbf', false],
      [[1, xMax], [target, target], '#d00', true],
    ],
    // The generations where the best fell.
    marks: [[falls.generations, falls.totals, FALL_COLOUR]],
    font,
    aside: beside ? legendWidth(canvas, entries, font) : 0,
  });
  legend(canvas, entries, beside ? 'beside' : 'right', font);
}

function legendWidth(canvas, entries, font) {
  const context = canvas.getContext('2d');
  context.font = `${font}px "DejaVu Sans", sans-serif`;
  return Math.max(...entries.map(([name]) => context.measureText(name).width)) + (22 + 8) * (font / 12);
}

// Names of the lines, top right or top left inside the plot, or one below
// the other beside it on the right.
/**
 * @param {HTMLCanvasElement} canvas
 * @param {string[][]} entries [name, colour]
 * @param {'right' | 'left' | 'beside'} [side]
 * @param {number} [font]
 */
export function legend(canvas, entries, side = 'right', font = 12) {
  const context = canvas.getContext('2d');
  const k = font / 12;
  context.font = `${font}px "DejaVu Sans", sans-serif`;
  context.textAlign = 'left';
  if (side === 'beside') {
    const x = canvas.width - legendWidth(canvas, entries, font) + 8 * k;
    entries.forEach(([name, colour], i) => {
      const y = (10 + 8 + 16 * i) * k;
      context.strokeStyle = colour;
      context.lineWidth = 2 * k;
      context.beginPath();
      context.moveTo(x, y);
      context.lineTo(x + 18 * k, y);
      context.stroke();
      context.fillStyle = '#000';
      context.fillText(name, x + 22 * k, y + 4 * k);
    });
    return;
  }
  let x = (60 + 8) * k;
  if (side === 'right') {
    x = canvas.width - (24 + 8) * k;
    for (const [name] of entries) x -= context.measureText(name).width + 28 * k;
  }
  for (const [name, colour] of entries) {
    context.strokeStyle = colour;
    context.lineWidth = 2 * k;
    context.beginPath();
    context.moveTo(x, 22 * k);
    context.lineTo(x + 18 * k, 22 * k);
    context.stroke();
    context.fillStyle = '#000';
    context.fillText(name, x + 22 * k, 26 * k);
    x += context.measureText(name).width + 28 * k;
  }
}
