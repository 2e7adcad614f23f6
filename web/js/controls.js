// The window's controls on the page: the texts from the module, the two
// buttons and the four scroll bars, whose input goes to the search's host
// and whose positions come back from it, and the labels that show its
// state. The bars' rules (steps, keys, wheel, the thumb's way) are the
// module's.

import { $, all } from './dom.js';
import { number, say } from './words.js';
import { toHost } from './messages.js';

/**
 * @param {import('../rechtecke').Module} m
 * @param {import('../rechtecke').PageFacts} facts
 * @param {(message: import('./messages.js').ToHost) => void} send
 */
export function setUpControls(m, facts, send) {
  let state = null; // the host's latest state

  $('create').addEventListener('click', () => send(toHost.create()));
  $('delete').addEventListener('click', () => send(toHost.remove()));

  // The texts in the page's language; the German ones are the window's.
  function translate() {
    $('create').textContent = say('create');
    $('delete').textContent = say('remove');
    all('[data-caption]').forEach((el) => {
      const which = el.dataset.caption;
      el.textContent = say(which === 'area' ? 'area' : `bar${which}Caption`);
    });
    const picture = $('picture');
    picture.setAttribute('aria-label', say('pictureName'));
    picture.setAttribute('aria-description', say('pictureDescription'));
    $('area').setAttribute('aria-label', say('areaName'));
    $('ready').setAttribute('aria-label', say('statusName'));
    for (const bar of bars) {
      const { min, max } = facts.bars[bar.index];
      const description = say(`bar${bar.index}Description`, { min, max, create: say('create') });
      $(`bar${bar.index}-description`).textContent = description;
      bar.el.title = description;
      bar.el.setAttribute('aria-label', say(`bar${bar.index}Name`));
    }
    if (state) show(state);
  }

  const bars = all('.bar').map((el) => makeBar(el, facts));

  orderForTab($('column'), facts);

  // The thumb on the trough's way as the bar's rules place it, at least as
  // wide as the style makes it (a finger's width on a touch screen).
  function thumbGeometry(bar) {
    const way = bar.trough.clientWidth;
    const least = Math.round(parseFloat(getComputedStyle(bar.thumb).minWidth) || 0);
    return { way, ...m.thumb(state.bars[bar.index], way, least) };
  }

  for (const bar of bars) listenToBar(bar, { m, facts, send, state: () => state, thumbGeometry });

  // The host's state on the bars, the labels, the search's line and what
  // its problem allows.
  function show(next) {
    state = next;
    for (const bar of bars) {
      const g = thumbGeometry(bar);
      bar.thumb.style.width = `${g.width}px`;
      bar.thumb.style.left = `${g.left}px`;
      bar.el.setAttribute('aria-valuenow', state.bars[bar.index].position);
      $(`label${bar.index}`).textContent = state.bars[bar.index].label;
    }
    $('area').textContent = state.area;
    const ready = $('ready');
    ready.textContent = say(state.status);
    ready.className = state.red ? 'red' : 'white';
    $('search-line').textContent = searchLine(state);
    $('problem-line').textContent = problemLine(state);
  }

  translate();
  window.addEventListener('resize', () => state && show(state));
  return {
    state: () => state,
    enable() {
      for (const button of all('button[disabled]')) /** @type {HTMLButtonElement} */ (button).disabled = false;
    },
    show,
    translate,
  };
}

// Tab goes through the window's controls in the window's order. Positive
// tabindex values would take them out of the page's own order, so the
// controls stand in the document in Tab's order instead, and CSS `order`
// keeps each where the window shows it.
function orderForTab(column, facts) {
  [...column.children].forEach((el, i) => (el.style.order = String(i)));
  const place = (el) =>
    el.id === 'create'
      ? facts.tabIndex.create
      : el.id === 'delete'
        ? facts.tabIndex.remove
        : facts.tabIndex[facts.bars[Number(el.dataset.bar)].key];
  const controls = [...column.querySelectorAll('button, .bar')].sort((a, b) => place(a) - place(b));
  for (const el of controls) column.append(el);
}

// A bar's input, each sent to the search's host as the bar's action: the
// arrows and the trough pressed, held or tapped, the thumb dragged, the
// keys and the wheel. `state` gives the host's latest state (null before
// the first), `thumbGeometry` where the thumb is drawn.
function listenToBar(bar, { m, facts, send, state, thumbGeometry }) {
  const scroll = (bar, input, value = 0) => send(toHost.scroll(bar.index, input, value));
  const { hold, touched, stopRepeat } = repeater(bar, facts);
  bar.el.addEventListener('pointerdown', (event) => {
    if (event.button !== 0 || !state()) return;
    const touch = event.pointerType === 'touch';
    if (!touch) event.preventDefault();
    bar.el.focus({ preventScroll: true });
    bar.el.setPointerCapture(event.pointerId);
    const target = /** @type {HTMLElement} */ (event.target);
    const press = touch ? touched : (_, step, until) => hold(step, until);
    if (target.classList.contains('sub')) {
      press(event, () => scroll(bar, 'stepSub'));
    } else if (target.classList.contains('add')) {
      press(event, () => scroll(bar, 'stepAdd'));
    } else if (target.classList.contains('thumb')) {
      followDrag(bar, event, touch, (x) => {
        const g = thumbGeometry(bar);
        scroll(bar, 'drag', m.dragPlace(state().bars[bar.index], x, g.way, g.width));
      });
    } else {
      const x = event.clientX;
      const reached = () => {
        const r = bar.thumb.getBoundingClientRect();
        return x >= r.left && x <= r.right;
      };
      press(event, () => scroll(bar, x < bar.thumb.getBoundingClientRect().left ? 'pageSub' : 'pageAdd'), reached);
    }
  });
  for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) {
    bar.el.addEventListener(type, stopRepeat);
  }
  bar.el.addEventListener('keydown', (event) => {
    const input = m.barKey(event.key);
    if (input === null || !state()) return;
    event.preventDefault();
    scroll(bar, input);
  });
  bar.el.addEventListener(
    'wheel',
    (event) => {
      event.preventDefault();
      const delta = event.deltaY !== 0 ? event.deltaY : event.deltaX;
      send(toHost.wheel(bar.index, delta, event.deltaMode));
    },
    { passive: false },
  );
}

// The thumb follows the pointer until it lifts: dragTo(x) with the thumb's
// left edge x pixels into the trough, where the pointer holds it. A finger
// drags once it has gone further sideways than up or down.
function followDrag(bar, event, touch, dragTo) {
  const grab = event.clientX - bar.thumb.getBoundingClientRect().left;
  const from = { x: event.clientX, y: event.clientY };
  let dragging = !touch;
  const move = (e) => {
    if (!dragging) {
      const dx = Math.abs(e.clientX - from.x);
      if (dx < 8 || dx < Math.abs(e.clientY - from.y)) return;
      dragging = true;
    }
    dragTo(e.clientX - bar.trough.getBoundingClientRect().left - grab);
  };
  const up = () => {
    bar.el.removeEventListener('pointermove', move);
    bar.el.removeEventListener('pointerup', up);
    bar.el.removeEventListener('pointercancel', up);
  };
  bar.el.addEventListener('pointermove', move);
  bar.el.addEventListener('pointerup', up);
  bar.el.addEventListener('pointercancel', up);
}

// What the bars' problem allows: overlaps or none, and the least total.
function problemLine({ problem }) {
  const place = {
    numbers: number(problem.numbers),
    size: number(problem.size),
    least: number(problem.totalAtLeast),
  };
  const line = say(problem.key, place);
  return problem.unreachable ? `${line} ${say('problemUnreachable')}` : line;
}

// The search's line: its generation, budget and start state, or the
// method's evaluations, or the random state before any search.
function searchLine(state) {
  const place = {
    generation: number(state.generations),
    budget: number(state.budget),
    seed: state.startState,
  };
  return state.generations === 0
    ? say('searchLineIdle', { seed: state.randomState })
    : state.shownMethod === 'ea'
      ? say('searchLine', place)
      : say('searchLineMethod', {
          ...place,
          method: say(`method_${state.shownMethod}`),
          evaluations: number(state.evaluations),
        });
}

// A bar's element made the window's scroll bar: its arrows, trough and
// thumb, its role, range and description for a screen reader.
function makeBar(el, facts) {
  const index = Number(el.dataset.bar);
  el.innerHTML =
    '<div class="arrow sub" aria-hidden="true">◀</div>' +
    '<div class="trough"><div class="thumb"></div></div>' +
    '<div class="arrow add" aria-hidden="true">▶</div>';
  el.tabIndex = 0;
  el.setAttribute('role', 'scrollbar');
  el.setAttribute('aria-orientation', 'horizontal');
  el.setAttribute('aria-controls', 'picture');
  el.setAttribute('aria-describedby', `bar${index}-description`);
  el.setAttribute('aria-valuemin', String(facts.bars[index].min));
  el.setAttribute('aria-valuemax', String(facts.bars[index].max));
  /** @type {(selector: string) => HTMLElement} */
  const part = (selector) => el.querySelector(selector);
  return { el, index, trough: part('.trough'), thumb: part('.thumb') };
}

// A press held down on an arrow or in the trough repeats its step, as on
// the desktop, until `until()` says that it has arrived; a finger's press
// (touched) steps when it lifts, or repeats when held.
function repeater(bar, facts) {
  let repeat = null;
  const stopRepeat = () => {
    clearTimeout(repeat);
    repeat = null;
  };
  // Held down, an arrow or the trough repeats its step, as on the desktop;
  // the trough stops when the thumb reaches the pointer.
  const hold = (step, until) => {
    const go = (delay) => {
      if (until && until()) return;
      step();
      repeat = setTimeout(() => go(facts.repeatEvery), delay);
    };
    go(facts.repeatDelay);
  };
  // A finger: a vertical swipe that starts on the bar scrolls the page
  // (touch-action: pan-y), and the browser then cancels the pointer. So a
  // tap on an arrow or in the trough steps when the finger lifts, a press
  // held repeats, and the thumb follows only a horizontal drag.
  const touched = (event, step, until) => {
    let held = false;
    const wait = setTimeout(() => {
      held = true;
      hold(step, until);
    }, facts.repeatDelay);
    const end = (e) => {
      clearTimeout(wait);
      if (e.type === 'pointerup' && !held && !(until && until())) step();
      bar.el.removeEventListener('pointerup', end);
      bar.el.removeEventListener('pointercancel', end);
    };
    bar.el.addEventListener('pointerup', end);
    bar.el.addEventListener('pointercancel', end);
  };
  return { hold, touched, stopRepeat };
}
