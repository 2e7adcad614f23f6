// The page's script: it draws what the module says, forwards the user's
// input to it and schedules its idle time. Every rule of the search, the
// window, the scroll bars and the statistics is in the module (the same C++
// as the desktop program's).
'use strict';

(async () => {
  const m = await RechteckeModule();
  const $ = (id) => document.getElementById(id);
  const text = (ptr) => m.UTF8ToString(ptr);

  // Numbers as the module's labels and scroll bars know them.
  const LABEL = { area: 4, ready: 5 };
  const ACTION = { stepSub: 0, stepAdd: 1, pageSub: 2, pageAdd: 3, toMin: 4, toMax: 5, drag: 6, set: 7 };
  const BAR = { position: 0, min: 1, max: 2, thumb: 3, lastThumb: 4 };
  const PARAMS = ['numbers', 'size', 'variation', 'mutate'];
  // Generations per animation frame: as many as fit in this many
  // milliseconds, shared with the repetitions while they run; the rest of a
  // 60 Hz frame is left for drawing and input.
  const FRAME_MS = 12;

  // --- The link: parameters, seed, start --------------------------------
  const query = new URLSearchParams(location.search);
  const notices = [];
  // A decimal integer in range, else null with a notice.
  function linkInteger(name, min, max) {
    if (!query.has(name)) return null;
    const raw = query.get(name);
    const value = /^(0|[1-9][0-9]*)$/.test(raw) ? Number(raw) : NaN;
    if (!(value >= min && value <= max)) {
      notices.push(`Link: ${name}=${raw} ist keine ganze Zahl von ${min} bis ${max}; nicht übernommen.`);
      return null;
    }
    return value;
  }
  const seed = linkInteger('seed', 0, 4294967295);
  m._rk_init(seed === null ? -1 : seed);

  // --- Texts from the module --------------------------------------------
  $('create').textContent = text(m._rk_text(0));
  $('delete').textContent = text(m._rk_text(1));
  document.querySelectorAll('[data-caption]').forEach((el) => {
    el.textContent = text(m._rk_text(Number(el.dataset.caption)));
  });
  const picture = $('picture');
  picture.setAttribute('aria-label', text(m._rk_text(3)));
  picture.setAttribute('aria-description', text(m._rk_text(4)));
  $('area').setAttribute('aria-label', text(m._rk_text(5)));
  $('ready').setAttribute('aria-label', text(m._rk_text(6)));

  // --- Scroll bars --------------------------------------------------------
  const bars = [...document.querySelectorAll('.bar')].map((el) => {
    const index = Number(el.dataset.bar);
    el.innerHTML = '<div class="arrow sub" aria-hidden="true">◀</div>' +
      '<div class="trough"><div class="thumb"></div></div>' +
      '<div class="arrow add" aria-hidden="true">▶</div>';
    // The window's tab order: the two buttons, then N, M, V, S.
    el.tabIndex = [3, 6, 5, 4][index];
    el.setAttribute('role', 'scrollbar');
    el.setAttribute('aria-orientation', 'horizontal');
    el.setAttribute('aria-controls', 'picture');
    el.setAttribute('aria-label', text(m._rk_text(20 + index)));
    el.setAttribute('aria-valuemin', m._rk_bar(index, BAR.min));
    el.setAttribute('aria-valuemax', m._rk_bar(index, BAR.max));
    return { el, index, trough: el.querySelector('.trough'), thumb: el.querySelector('.thumb') };
  });

  function thumbGeometry(bar) {
    const min = m._rk_bar(bar.index, BAR.min);
    const max = m._rk_bar(bar.index, BAR.max);
    const last = m._rk_bar(bar.index, BAR.lastThumb);
    const way = bar.trough.clientWidth;
    // The thumb covers PageSize of the Max - Min + 1 positions.
    const width = Math.max(8, Math.round(way * (max - last + 1) / (max - min + 1)));
    const place = m._rk_bar(bar.index, BAR.thumb);
    const left = last > min ? Math.round((way - width) * (place - min) / (last - min)) : 0;
    return { min, last, way, width, left };
  }

  function showBar(bar) {
    const g = thumbGeometry(bar);
    bar.thumb.style.width = `${g.width}px`;
    bar.thumb.style.left = `${g.left}px`;
    const position = m._rk_bar(bar.index, BAR.position);
    bar.el.setAttribute('aria-valuenow', position);
    $(`label${bar.index}`).textContent = text(m._rk_caption(bar.index));
  }

  function scroll(bar, action, value = 0) {
    if (m._rk_scroll(bar.index, action, value)) showBar(bar);
  }

  for (const bar of bars) {
    let repeat = null;
    const stopRepeat = () => { clearTimeout(repeat); repeat = null; };
    // Held down, an arrow or the trough repeats its step, as on the desktop;
    // the trough stops when the thumb reaches the pointer.
    const hold = (step, until) => {
      const go = (delay) => {
        if (until && until()) return;
        step();
        repeat = setTimeout(() => go(50), delay);
      };
      go(400);
    };
    bar.el.addEventListener('pointerdown', (event) => {
      if (event.button !== 0) return;
      event.preventDefault();
      bar.el.focus();
      bar.el.setPointerCapture(event.pointerId);
      const target = event.target;
      if (target.classList.contains('sub')) {
        hold(() => scroll(bar, ACTION.stepSub));
      } else if (target.classList.contains('add')) {
        hold(() => scroll(bar, ACTION.stepAdd));
      } else if (target.classList.contains('thumb')) {
        const grab = event.clientX - bar.thumb.getBoundingClientRect().left;
        const move = (e) => {
          const g = thumbGeometry(bar);
          const x = e.clientX - bar.trough.getBoundingClientRect().left - grab;
          const span = Math.max(1, g.way - g.width);
          const place = g.min + Math.round(Math.min(Math.max(x, 0), span) / span * (g.last - g.min));
          scroll(bar, ACTION.drag, place);
        };
        const up = () => {
          bar.el.removeEventListener('pointermove', move);
          bar.el.removeEventListener('pointerup', up);
          bar.el.removeEventListener('pointercancel', up);
        };
        bar.el.addEventListener('pointermove', move);
        bar.el.addEventListener('pointerup', up);
        bar.el.addEventListener('pointercancel', up);
      } else {
        const x = event.clientX;
        const reached = () => {
          const r = bar.thumb.getBoundingClientRect();
          return x >= r.left && x <= r.right;
        };
        const towards = () => (x < bar.thumb.getBoundingClientRect().left ? ACTION.pageSub : ACTION.pageAdd);
        hold(() => scroll(bar, towards()), reached);
      }
    });
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) {
      bar.el.addEventListener(type, stopRepeat);
    }
    bar.el.addEventListener('keydown', (event) => {
      const keys = {
        ArrowLeft: ACTION.stepSub, ArrowUp: ACTION.stepSub,
        ArrowRight: ACTION.stepAdd, ArrowDown: ACTION.stepAdd,
        PageUp: ACTION.pageSub, PageDown: ACTION.pageAdd,
        Home: ACTION.toMin, End: ACTION.toMax,
      };
      if (!(event.key in keys)) return;
      event.preventDefault();
      scroll(bar, keys[event.key]);
    });
    let wheel = 0;
    bar.el.addEventListener('wheel', (event) => {
      event.preventDefault();
      // One notch (100 pixels of delta here) is one small step towards Min
      // when turned away from the user.
      wheel += event.deltaY !== 0 ? event.deltaY : event.deltaX;
      const notches = Math.trunc(wheel / 100);
      wheel -= notches * 100;
      for (let i = 0; i < Math.abs(notches); ++i) scroll(bar, notches < 0 ? ACTION.stepSub : ACTION.stepAdd);
    }, { passive: false });
  }

  // The link's parameters, as if the bars had been moved there.
  const linkValues = PARAMS.map((name, i) => linkInteger(name, m._rk_bar(i, BAR.min), m._rk_bar(i, BAR.max)));
  linkValues.forEach((value, i) => { if (value !== null) m._rk_scroll(i, ACTION.set, value); });
  bars.forEach(showBar);
  if (query.has('seed')) $('repeat-seed').value = seed === null ? 0 : seed;

  // --- The picture, the labels, the curve ----------------------------------
  const pictureContext = picture.getContext('2d');
  const width = m._rk_width();
  const height = m._rk_height();
  const image = pictureContext.createImageData(width, height);
  let pictureShown = false;  // before the first create the picture has none

  function drawPicture() {
    const bytes = m.HEAPU8.subarray(m._rk_pixels(), m._rk_pixels() + width * height * 4);
    image.data.set(bytes);
    pictureContext.putImageData(image, 0, 0);
  }

  function showLabels() {
    $('area').textContent = text(m._rk_caption(LABEL.area));
    const ready = $('ready');
    ready.textContent = text(m._rk_caption(LABEL.ready));
    ready.className = m._rk_status_red() ? 'red' : 'white';
    const generations = m._rk_generations();
    $('search-line').textContent = generations > 0
      ? `Generation ${generations.toLocaleString('de-DE')} von höchstens ${m._rk_budget().toLocaleString('de-DE')}` +
        `, Startzustand (Seed) ${m._rk_start_state()}`
      : `Startzustand (Seed) der nächsten Suche: ${m._rk_random_state()}`;
    const over = m._rk_over_budget();
    const notice = $('notice');
    const lines = [...notices];
    if (over) {
      lines.push(`Nach ${m._rk_budget().toLocaleString('de-DE')} Generationen nicht fertig: angehalten. ` +
        `„${text(m._rk_text(0))}“ beginnt neu.`);
    }
    notice.hidden = lines.length === 0;
    notice.textContent = lines.join(' ');
  }

  const curve = $('curve');
  const curveContext = curve.getContext('2d');

  // A line chart on white: x from 1, linear or logarithmic; y linear from 0
  // or logarithmic from 1; `lines` are [points, colour, dashed] with points
  // as [x, y].
  function chart(context, canvas, { xTitle, yTitle, xMax, xLog = false, yMax, yLog, lines }) {
    const left = 60, right = 24, top = 10, bottom = 36;
    const w = canvas.width - left - right, h = canvas.height - top - bottom;
    context.clearRect(0, 0, canvas.width, canvas.height);
    context.fillStyle = '#fff';
    context.fillRect(0, 0, canvas.width, canvas.height);
    const sx = xLog
      ? (x) => left + Math.log10(Math.max(1, x)) / Math.log10(xMax) * w
      : (x) => left + (xMax > 1 ? (x - 1) / (xMax - 1) : 0) * w;
    const sy = yLog
      ? (y) => top + h - Math.log10(Math.max(1, y)) / Math.log10(yMax) * h
      : (y) => top + h - y / yMax * h;
    context.strokeStyle = '#000';
    context.lineWidth = 1;
    context.strokeRect(left + 0.5, top + 0.5, w, h);
    context.fillStyle = '#000';
    context.font = '12px "DejaVu Sans", sans-serif';
    context.textAlign = 'center';
    context.fillText(xTitle, left + w / 2, canvas.height - 4);
    const xTicks = xLog
      ? Array.from({ length: Math.round(Math.log10(xMax)) + 1 }, (_, k) => 10 ** k)
      : [1, xMax];
    for (const t of xTicks) context.fillText(t.toLocaleString('de-DE'), sx(t), top + h + 14);
    context.textAlign = 'right';
    const ticks = yLog
      ? Array.from({ length: Math.round(Math.log10(yMax)) + 1 }, (_, k) => 10 ** k)
      : [0, 0.5, 1];
    for (const t of ticks) context.fillText(yLog ? String(t) : `${t * 100} %`, left - 4, sy(t) + 4);
    context.save();
    context.translate(12, top + h / 2);
    context.rotate(-Math.PI / 2);
    context.textAlign = 'center';
    context.fillText(yTitle, 0, 0);
    context.restore();
    for (const [points, colour, dashed] of lines) {
      if (points.length === 0) continue;
      context.strokeStyle = colour;
      context.lineWidth = dashed ? 1 : 2;
      context.setLineDash(dashed ? [5, 4] : []);
      context.beginPath();
      points.forEach(([x, y], k) => (k ? context.lineTo(sx(x), sy(y)) : context.moveTo(sx(x), sy(y))));
      context.stroke();
      context.setLineDash([]);
    }
  }

  const niceCeiling = (v) => {
    const power = 10 ** Math.floor(Math.log10(v));
    for (const step of [1, 2, 5, 10]) if (step * power >= v) return step * power;
    return 10 * power;
  };

  function drawCurve() {
    const base = m._rk_curve(600) / 4;
    const flat = m.HEAP32.subarray(base, base + m._rk_count());
    const points = [];
    let highest = 1000;
    for (let k = 0; k < flat.length; k += 2) {
      points.push([flat[k], flat[k + 1]]);
      highest = Math.max(highest, flat[k + 1]);
    }
    const last = points.length ? points[points.length - 1][0] : 0;
    const xMax = niceCeiling(Math.max(10, last));
    const yMax = 10 ** Math.ceil(Math.log10(highest));
    chart(curveContext, curve, {
      xTitle: 'Generation', yTitle: 'min. Überlagerungsfläche (log.)', xMax, yMax, yLog: true,
      lines: [[points, '#1f4fbf', false], [[[1, 100], [xMax, 100]], '#d00', true]],
    });
  }

  // --- Scheduling -----------------------------------------------------------
  // One animation frame: a few milliseconds of generations, then one
  // drawing of the last. Nothing is scheduled while nothing runs, so a
  // finished search uses no processor.
  let scheduled = false;
  function schedule() {
    if (!scheduled) {
      scheduled = true;
      requestAnimationFrame(frame);
    }
  }

  // What the benchmark reads: the search's generations, the milliseconds
  // spent making them, and when it started and came to rest.
  const stats = { generations: 0, computeMs: 0, startedAt: 0, restedAt: 0 };
  window.rechteckeStats = stats;

  function frame() {
    scheduled = false;
    const running = m._rk_running();
    if (running) {
      const start = performance.now();
      stats.generations += m._rk_frame(repeating ? FRAME_MS / 2 : FRAME_MS);
      stats.computeMs += performance.now() - start;
      if (!m._rk_running()) stats.restedAt = performance.now();
    }
    if (repeating) advanceRepetitions(running ? FRAME_MS / 2 : FRAME_MS);
    show();
    if (m._rk_running() || repeating) schedule();
  }

  function show() {
    if (pictureShown) drawPicture();
    showLabels();
    drawCurve();
  }

  $('create').addEventListener('click', () => {
    stats.startedAt = performance.now();
    m._rk_create();
    Object.assign(stats, { generations: 1, computeMs: performance.now() - stats.startedAt, restedAt: 0 });
    if (!m._rk_running()) stats.restedAt = performance.now();
    pictureShown = true;
    show();
    schedule();
  });
  $('delete').addEventListener('click', () => {
    m._rk_delete();
    pictureShown = true;  // the blank picture: black with its frame
    show();
  });

  // --- Zoom -----------------------------------------------------------------
  function zoom() {
    const choice = $('zoom').value;
    let factor = Number(choice);
    if (choice === 'fit') {
      const room = Math.min((window.innerWidth - 260) / width, (window.innerHeight - 80) / height);
      factor = Math.max(1, Math.floor(room));
    }
    picture.style.width = `${width * factor}px`;
    picture.style.height = `${height * factor}px`;
  }
  $('zoom').addEventListener('change', zoom);
  window.addEventListener('resize', () => { if ($('zoom').value === 'fit') zoom(); });

  // --- Link and export ---------------------------------------------------
  function currentLink() {
    const seedOf = m._rk_generations() > 0 ? m._rk_start_state() : m._rk_random_state();
    const params = PARAMS.map((name, i) => `${name}=${m._rk_bar(i, BAR.position)}`).join('&');
    return `${location.href.split(/[?#]/)[0]}?${params}&seed=${seedOf}&start`;
  }
  $('copy-link').addEventListener('click', async () => {
    const link = $('link');
    link.value = currentLink();
    try {
      await navigator.clipboard.writeText(link.value);
    } catch {
      // No clipboard here (a file opened in some browsers): select it for
      // the user to copy.
      link.focus();
      link.select();
    }
  });

  function download(blob, name) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 1000);
  }
  $('save-picture').addEventListener('click', () => {
    drawPicture();
    picture.toBlob((blob) => download(blob, 'rechtecke.png'), 'image/png');
  });
  $('save-history').addEventListener('click', () => {
    download(new Blob([text(m._rk_history_csv())], { type: 'text/csv' }), 'history.csv');
  });

  // --- Repetitions ------------------------------------------------------------
  let repeating = false;
  let repeatTotal = 0;
  const repeatButton = $('repeat-run');

  function readInteger(input, min, max, name) {
    const raw = input.value.trim();
    const value = /^(0|[1-9][0-9]*)$/.test(raw) ? Number(raw) : NaN;
    if (!(value >= min && value <= max)) {
      $('repeat-line').textContent = `${name}: eine ganze Zahl von ${min} bis ${max}, bitte.`;
      return null;
    }
    return value;
  }

  repeatButton.addEventListener('click', () => {
    if (repeating) {
      m._rk_repeat_stop();
      repeating = false;
      repeatButton.textContent = 'Wiederholungen starten';
      $('repeat-line').textContent = 'Abgebrochen.';
      return;
    }
    const k = readInteger($('repeat'), 10, 1000, 'Wiederholungen');
    const s = readInteger($('repeat-seed'), 0, 4294967295, 'Seed');
    if (k === null || s === null) return;
    repeatTotal = k;
    m._rk_repeat_start(k, s);
    repeating = true;
    repeatButton.textContent = 'Abbrechen';
    $('repeat-table').hidden = true;
    $('repeat-export').hidden = true;
    $('ecdf').hidden = true;
    $('repeat-line').textContent = `0 von ${k} Läufen`;
    schedule();
  });

  // The finished runs as the experiment tool exports them for IOHanalyzer.
  $('repeat-export').addEventListener('click', () => {
    const start = m._rk_repeat_iohprofiler();
    const bytes = m.HEAPU8.slice(start, start + m._rk_repeat_iohprofiler_size());
    if (bytes.length > 0) download(new Blob([bytes], { type: 'application/zip' }), 'rechtecke-iohprofiler.zip');
  });

  function advanceRepetitions(milliseconds) {
    const done = m._rk_repeat_advance(milliseconds);
    $('repeat-line').textContent = `${m._rk_repeat_made()} von ${repeatTotal} Läufen`;
    if (!done) return;
    repeating = false;
    repeatButton.textContent = 'Wiederholungen starten';
    showRepetitions();
  }

  const percent = (v) => `${(Number(v) * 100).toLocaleString('de-DE', { maximumFractionDigits: 1 })} %`;
  // An infinite figure says why: no run finished at all, or too few for
  // the figure (a median or a bound past the finished runs).
  const number = (v, finished) => (v === 'inf'
    ? `∞ (${Number(finished) === 0 ? 'kein Lauf fertig' : 'zu wenige Läufe fertig'})`
    : Number(v).toLocaleString('de-DE', { maximumFractionDigits: 1 }));

  function showRepetitions() {
    const csv = text(m._rk_repeat_summary()).trim().split('\n');
    const header = csv[0].split(',');
    const row = csv[1].split(',');
    const field = (name) => row[header.indexOf(name)];
    const summary = {};
    header.forEach((name, i) => { summary[name] = row[i]; });
    document.body.dataset.summary = JSON.stringify(summary);
    $('r-success').textContent = `${percent(field('success_rate'))} (${field('finished')} von ${field('runs')}; ` +
      `95-%-Intervall ${percent(field('success_low'))} bis ${percent(field('success_high'))})`;
    const finished = field('finished');
    $('r-ert').textContent = `${number(field('ert'), finished)} (95-%-Bootstrap-Intervall ` +
      `${number(field('ert_low'), finished)} bis ${number(field('ert_high'), finished)})`;
    const low = field('generations_all_low');
    $('r-median').textContent = number(field('generations_all_median'), finished) +
      (low ? ` (Intervall mindestens 95 %: ${number(low, finished)} bis ` +
        `${number(field('generations_all_high'), finished)})` : '');
    $('repeat-table').hidden = false;
    $('repeat-export').hidden = false;
    $('repeat-line').textContent = `${field('runs')} Läufe, Summe ≤ 100 in ${field('finished')}.`;

    const base = m._rk_repeat_ecdf() / 8;
    const flat = m.HEAPF64.subarray(base, base + m._rk_repeat_ecdf_count());
    const steps = [[1, 0]];
    let xMax = 10;
    for (let k = 0; k < flat.length; k += 2) {
      const previous = steps[steps.length - 1][1];
      steps.push([flat[k], previous], [flat[k], flat[k + 1]]);
      xMax = Math.max(xMax, flat[k]);
    }
    xMax = 10 ** Math.ceil(Math.log10(xMax));
    steps.push([xMax, steps[steps.length - 1][1]]);
    const ecdf = $('ecdf');
    ecdf.hidden = false;
    chart(ecdf.getContext('2d'), ecdf, {
      xTitle: 'Generation (log.)', yTitle: 'Anteil ≤ 100', xMax, xLog: true, yMax: 1, yLog: false,
      lines: [[steps, '#1f4fbf', false]],
    });
  }

  // --- Start -------------------------------------------------------------------
  zoom();
  show();
  document.body.dataset.ready = '1';
  if (query.has('start')) $('create').click();
})();
