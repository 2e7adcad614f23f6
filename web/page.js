// The page's script: it draws what the search's host posts, forwards the
// user's input to it and asks for frames when the page can draw one. Every
// rule of the search, the window, the scroll bars, the links and the
// statistics is in the module (the same C++ as the desktop program's); the
// search runs in a Web Worker, so that it goes on in a hidden tab and the
// page stays free for drawing and input.
'use strict';

(async () => {
  const m = await RechteckeModule();
  const $ = (id) => document.getElementById(id);
  const texts = m.texts();
  const { width, height } = texts;
  const german = (v, digits = 0) => v.toLocaleString('de-DE', { maximumFractionDigits: digits });
  const notices = [];

  // --- Hosts: the search in a worker, or on the page --------------------------
  let workerUrl = null;
  // A host in a worker made from the page's own module and host scripts;
  // null where the browser starts none (some forbid workers from a file).
  function startWorker(onMessage) {
    return new Promise((resolve) => {
      let worker;
      try {
        workerUrl ??= URL.createObjectURL(new Blob(
          [$('module').textContent, '\n', $('host').textContent, '\nrechteckeWorkerMain();\n'],
          { type: 'text/javascript' }));
        worker = new Worker(workerUrl);
      } catch {
        resolve(null);
        return;
      }
      worker.onerror = (event) => {
        event.preventDefault();
        worker.terminate();
        resolve(null);
      };
      worker.onmessage = (event) => {
        if (event.data.type !== 'ready') return;
        worker.onerror = null;
        worker.onmessage = (e) => onMessage(e.data);
        resolve({ send: (message) => worker.postMessage(message), stop: () => worker.terminate() });
      };
    });
  }
  // The host on the page itself, with the same messages: slices of time
  // between the page's own work.
  function pageHost(onMessage) {
    const handle = rechteckeHost(m, (message) => queueMicrotask(() => onMessage(message)));
    return { send: (message) => queueMicrotask(() => handle(message)), stop: () => handle({ type: 'stop' }) };
  }

  let search = await startWorker(onHost);
  const workers = search !== null;
  if (!workers) {
    search = pageHost(onHost);
    notices.push('Dieser Browser startet hier keinen Web Worker: die Suche läuft in Zeitscheiben auf der Seite ' +
      'und hält an, solange der Tab verborgen ist.');
  }

  // --- Texts from the module ----------------------------------------------------
  $('create').textContent = texts.create;
  $('delete').textContent = texts.remove;
  $('create').tabIndex = texts.tabIndex.create;
  $('delete').tabIndex = texts.tabIndex.remove;
  document.querySelectorAll('[data-caption]').forEach((el) => {
    const which = el.dataset.caption;
    el.textContent = which === 'area' ? texts.area : texts.bars[Number(which)].caption;
  });
  const picture = $('picture');
  picture.setAttribute('aria-label', texts.pictureName);
  picture.setAttribute('aria-description', texts.pictureDescription);
  $('area').setAttribute('aria-label', texts.areaName);
  document.querySelectorAll('.target').forEach((el) => { el.textContent = texts.target; });
  $('curve').setAttribute('aria-label',
    `Beste Überlagerungsfläche je Generation, logarithmisch, Schwelle ${texts.target} gestrichelt`);
  $('ecdf').setAttribute('aria-label', `Anteil der Läufe, die ${texts.target} bis zur Generation erreicht haben`);
  $('ready').setAttribute('aria-label', texts.statusName);

  // --- Scroll bars ---------------------------------------------------------------
  let state = null;  // the host's latest state
  const bars = [...document.querySelectorAll('.bar')].map((el) => {
    const index = Number(el.dataset.bar);
    el.innerHTML = '<div class="arrow sub" aria-hidden="true">◀</div>' +
      '<div class="trough"><div class="thumb"></div></div>' +
      '<div class="arrow add" aria-hidden="true">▶</div>';
    el.tabIndex = texts.tabIndex[texts.bars[index].key];
    el.setAttribute('role', 'scrollbar');
    el.setAttribute('aria-orientation', 'horizontal');
    el.setAttribute('aria-controls', 'picture');
    el.setAttribute('aria-label', texts.bars[index].name);
    el.setAttribute('aria-valuemin', texts.bars[index].min);
    el.setAttribute('aria-valuemax', texts.bars[index].max);
    return { el, index, trough: el.querySelector('.trough'), thumb: el.querySelector('.thumb') };
  });

  function thumbGeometry(bar) {
    const { min, max, lastThumb: last, thumb: place } = state.bars[bar.index];
    const way = bar.trough.clientWidth;
    // The thumb covers PageSize of the Max - Min + 1 positions.
    const w = Math.max(8, Math.round(way * (max - last + 1) / (max - min + 1)));
    const left = last > min ? Math.round((way - w) * (place - min) / (last - min)) : 0;
    return { min, last, way, width: w, left };
  }

  function showBar(bar) {
    const g = thumbGeometry(bar);
    bar.thumb.style.width = `${g.width}px`;
    bar.thumb.style.left = `${g.left}px`;
    bar.el.setAttribute('aria-valuenow', state.bars[bar.index].position);
    $(`label${bar.index}`).textContent = state.bars[bar.index].label;
  }

  const scroll = (bar, input, value = 0) => search.send({ type: 'scroll', bar: bar.index, input, value });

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
      if (event.button !== 0 || !state) return;
      event.preventDefault();
      bar.el.focus();
      bar.el.setPointerCapture(event.pointerId);
      const target = event.target;
      if (target.classList.contains('sub')) {
        hold(() => scroll(bar, 'stepSub'));
      } else if (target.classList.contains('add')) {
        hold(() => scroll(bar, 'stepAdd'));
      } else if (target.classList.contains('thumb')) {
        const grab = event.clientX - bar.thumb.getBoundingClientRect().left;
        const move = (e) => {
          const g = thumbGeometry(bar);
          const x = e.clientX - bar.trough.getBoundingClientRect().left - grab;
          const span = Math.max(1, g.way - g.width);
          scroll(bar, 'drag', g.min + Math.round(Math.min(Math.max(x, 0), span) / span * (g.last - g.min)));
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
        hold(() => scroll(bar, x < bar.thumb.getBoundingClientRect().left ? 'pageSub' : 'pageAdd'), reached);
      }
    });
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) {
      bar.el.addEventListener(type, stopRepeat);
    }
    bar.el.addEventListener('keydown', (event) => {
      const input = m.barKey(event.key);
      if (input === null || !state) return;
      event.preventDefault();
      scroll(bar, input);
    });
    bar.el.addEventListener('wheel', (event) => {
      event.preventDefault();
      search.send({
        type: 'wheel', bar: bar.index, delta: event.deltaY !== 0 ? event.deltaY : event.deltaX, mode: event.deltaMode,
      });
    }, { passive: false });
  }

  // --- The picture, the labels, the curve ------------------------------------------
  const pictureContext = picture.getContext('2d');

  function showState() {
    bars.forEach(showBar);
    $('area').textContent = state.area;
    const ready = $('ready');
    ready.textContent = state.ready;
    ready.className = state.red ? 'red' : 'white';
    $('search-line').textContent = state.generations > 0
      ? `Generation ${german(state.generations)} von höchstens ${german(state.budget)}` +
        `, Startzustand (Seed) ${state.startState}`
      : `Startzustand (Seed) der nächsten Suche: ${state.randomState}`;
    const lines = [...notices];
    if (state.overBudget) {
      lines.push(`Nach ${german(state.budget)} Generationen nicht fertig: angehalten. ` +
        `„${texts.create}“ beginnt neu.`);
    }
    const notice = $('notice');
    notice.hidden = lines.length === 0;
    notice.textContent = lines.join(' ');
    // The address bar holds the link of what the page shows.
    const address = `${location.href.split(/[?#]/)[0]}?${state.link}`;
    if (address !== location.href) {
      try {
        history.replaceState(null, '', address);
      } catch {
        // Some browsers keep a file's address as it is.
      }
    }
  }

  const curve = $('curve');
  const curveContext = curve.getContext('2d');

  // A line chart on white: x from 1, linear or logarithmic; y linear from 0
  // or logarithmic from 1; `lines` are [xs, ys, colour, dashed].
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
    for (const t of xTicks) context.fillText(german(t), sx(t), top + h + 14);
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
    for (const [xs, ys, colour, dashed] of lines) {
      if (xs.length === 0) continue;
      context.strokeStyle = colour;
      context.lineWidth = dashed ? 1 : 2;
      context.setLineDash(dashed ? [5, 4] : []);
      context.beginPath();
      xs.forEach((x, k) => (k ? context.lineTo(sx(x), sy(ys[k])) : context.moveTo(sx(x), sy(ys[k]))));
      context.stroke();
      context.setLineDash([]);
    }
  }

  const niceCeiling = (v) => {
    const power = 10 ** Math.floor(Math.log10(v));
    for (const step of [1, 2, 5, 10]) if (step * power >= v) return step * power;
    return 10 * power;
  };

  function drawCurve({ generations, totals }) {
    const last = generations.length ? generations[generations.length - 1] : 0;
    const xMax = niceCeiling(Math.max(10, last));
    const yMax = 10 ** Math.ceil(Math.log10(Math.max(1000, ...totals)));
    chart(curveContext, curve, {
      xTitle: 'Generation', yTitle: 'min. Überlagerungsfläche (log.)', xMax, yMax, yLog: true,
      lines: [[generations, totals, '#1f4fbf', false], [[1, xMax], [texts.target, texts.target], '#d00', true]],
    });
  }

  // --- Frames -----------------------------------------------------------------------
  // The host posts a frame when the page asked for one (once an animation
  // frame comes: never in a hidden tab), after each input, and when the
  // search comes to rest. A finished search asks for nothing.
  let asked = false;
  function askForFrame() {
    if (asked) return;
    asked = true;
    requestAnimationFrame(() => search.send({ type: 'want' }));
  }

  let downloadHistory = null;
  function onHost(message) {
    switch (message.type) {
      case 'opened':
        if (message.error) notices.push(`Link nicht übernommen: ${message.error}.`);
        for (const button of document.querySelectorAll('button[disabled]')) button.disabled = false;
        break;
      case 'frame':
        asked = false;
        state = message.state;
        if (message.pixels) pictureContext.putImageData(new ImageData(message.pixels, width, height), 0, 0);
        showState();
        drawCurve(message.curve);
        if (state.running) askForFrame();
        break;
      case 'history':
        downloadHistory?.(message.csv);
        break;
      case 'runs':
        repetitionRuns(message);
        break;
      default:
        break;
    }
  }

  $('create').addEventListener('click', () => search.send({ type: 'create' }));
  $('delete').addEventListener('click', () => search.send({ type: 'remove' }));

  // --- Zoom -------------------------------------------------------------------------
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

  // --- Link and export ---------------------------------------------------------------
  $('copy-link').addEventListener('click', async () => {
    const link = $('link');
    link.value = `${location.href.split(/[?#]/)[0]}?${state.link}`;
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
    picture.toBlob((blob) => download(blob, 'rechtecke.png'), 'image/png');
  });
  $('save-history').addEventListener('click', () => {
    downloadHistory = (csv) => download(new Blob([csv], { type: 'text/csv' }), 'history.csv');
    search.send({ type: 'history' });
  });

  // --- Repetitions --------------------------------------------------------------------
  // K runs of the bars' setting, spread over as many workers as the machine
  // has processors (at most K), each making the runs of one shard as
  // rechtecke-experiment --shard does; the page gathers them in run order.
  let batch = null;
  const repeatButton = $('repeat-run');

  $('repeat').min = texts.repeatMin;
  $('repeat').max = texts.repeatMax;

  repeatButton.addEventListener('click', async () => {
    if (batch) {
      endRepetitions(true);
      return;
    }
    const fields = m.repetitions($('repeat').value.trim(), $('repeat-seed').value.trim());
    if (fields.error) {
      $('repeat-line').textContent = `Nicht gestartet: ${fields.error}.`;
      return;
    }
    if (!state) return;
    const { repeat: k, seed } = fields;
    const setting = Object.fromEntries(texts.bars.map((bar, i) => [bar.key, state.bars[i].position]));
    const current = {
      results: new m.RepetitionResults(setting, k, seed), total: k, shardsDone: 0,
      startedAt: performance.now(), hosts: [], setting,
    };
    batch = current;
    repeatButton.textContent = 'Abbrechen';
    $('repeat-table').hidden = true;
    $('repeat-export').hidden = true;
    $('ecdf').hidden = true;
    $('repeat-line').textContent = `0 von ${german(k)} Läufen`;
    const count = workers ? Math.max(1, Math.min(navigator.hardwareConcurrency || 1, k)) : 1;
    const onMessage = (message) => { if (batch === current) onHost(message); };
    current.hosts = workers
      ? await Promise.all(Array.from({ length: count }, () => startWorker(onMessage)))
      : [search];
    if (batch !== current) {
      current.hosts.forEach((host) => host?.stop());
      return;
    }
    if (current.hosts.includes(null)) {
      current.hosts.forEach((host) => host?.stop());
      current.hosts = [search];
    }
    current.hosts.forEach((host, index) => host.send({
      type: 'repeat', setting, repeat: k, seed, index, count: current.hosts.length,
    }));
  });

  function repetitionRuns({ runs, done }) {
    if (!batch) return;
    for (const run of runs) batch.results.add(run);
    if (done) ++batch.shardsDone;
    const made = batch.results.made();
    if (batch.shardsDone === batch.hosts.length) {
      endRepetitions(false);
      return;
    }
    const seconds = (performance.now() - batch.startedAt) / 1000;
    const left = made > 0 ? Math.ceil(seconds / made * (batch.total - made)) : null;
    $('repeat-line').textContent = `${german(made)} von ${german(batch.total)} Läufen` +
      (left !== null ? `, noch etwa ${german(left)} s` : '');
  }

  // Ends the repetitions, all made or cancelled: the runs made are kept and
  // shown.
  function endRepetitions(cancelled) {
    const ended = batch;
    batch = null;
    for (const host of ended.hosts) {
      if (host === search) host.send({ type: 'stop' });
      else host?.stop();
    }
    repeatButton.textContent = 'Wiederholungen starten';
    const made = ended.results.made();
    if (made > 0) showRepetitions(ended);
    else ended.results.delete();
    $('repeat-line').textContent = cancelled
      ? `Abgebrochen nach ${german(made)} von ${german(ended.total)} Läufen.`
      : `${german(made)} Läufe, Summe ≤ ${texts.target} in ${german(ended.results.summary().finished)}.`;
  }

  let shown = null;  // the repetitions shown, for their export
  $('repeat-export').addEventListener('click', () => {
    if (shown) download(new Blob([shown.results.iohProfiler()], { type: 'application/zip' }), 'rechtecke-iohprofiler.zip');
  });

  const percent = (v) => `${german(v * 100, 1)} %`;
  // An infinite figure says why: no run finished at all, or too few for
  // the figure (a median or a bound past the finished runs).
  const number = (v, finished) => (v === Infinity
    ? `∞ (${finished === 0 ? 'kein Lauf fertig' : 'zu wenige Läufe fertig'})`
    : german(v, 1));

  function showRepetitions(ended) {
    shown?.results.delete();
    shown = ended;
    const s = ended.results.summary();
    const { setting } = ended;
    $('r-setting').textContent = texts.bars.map((bar, i) => `${bar.name} ${setting[bar.key]}`).join(', ') +
      `; Seed ${$('repeat-seed').value.trim()}`;
    $('r-success').textContent = `${percent(s.successRate)} (${german(s.finished)} von ${german(s.runs)}; ` +
      `95-%-Intervall ${percent(s.successLow)} bis ${percent(s.successHigh)})`;
    $('r-ert').textContent = `${number(s.ert, s.finished)} (95-%-Bootstrap-Intervall ` +
      `${number(s.ertLow, s.finished)} bis ${number(s.ertHigh, s.finished)})`;
    $('r-median').textContent = number(s.medianAll, s.finished) +
      (s.medianAllLow !== null ? ` (Intervall mindestens 95 %: ${number(s.medianAllLow, s.finished)} bis ` +
        `${number(s.medianAllHigh, s.finished)})` : '');
    $('repeat-table').hidden = false;
    $('repeat-export').hidden = false;

    const { generations, shares } = ended.results.ecdf();
    const ecdf = $('ecdf');
    ecdf.hidden = false;
    chart(ecdf.getContext('2d'), ecdf, {
      xTitle: 'Generation (log.)', yTitle: `Anteil ≤ ${texts.target}`,
      xMax: generations[generations.length - 1], xLog: true, yMax: 1, yLog: false,
      lines: [[generations, shares, '#1f4fbf', false]],
    });
  }

  // --- Start ------------------------------------------------------------------------
  zoom();
  search.send({ type: 'open', query: location.search.slice(1) });
})();
