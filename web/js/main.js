// The page's script: it draws what the search's host posts, forwards the
// user's input to it and asks for frames when the page can draw one. Every
// rule of the search, the window, the scroll bars, the links and the
// statistics is in the module (the same C++ as the desktop program's); the
// search runs in a Web Worker, so that it goes on in a hidden tab and the
// page stays free for drawing and input. Every text comes from the
// module's table of words, in German or English.

import { setUpRunAgain } from './again.js';
import { setUpAnnouncements } from './announce.js';
import { pageRuns } from './batch.js';
import { drawCurve } from './charts.js';
import { setUpComparison } from './compare.js';
import { setUpControls } from './controls.js';
import { $ } from './dom.js';
import { setUpExports, setUpZoom } from './export.js';
import { frameScheduler } from './frames.js';
import { loadModule, pageHost, startWorker } from './worker_start.js';
import { setUpLesson } from './lesson.js';
import { dispatch, toHost } from './messages.js';
import { followLink, setUpLinkCopy } from './link.js';
import { setUpMethod } from './method.js';
import { setUpPopulation } from './population.js';
import { setUpRepetitions } from './repetitions.js';
import { setUpStage } from './stage.js';
import { setUpTimeControl } from './time.js';
import { number, say, translate, useLanguage } from './words.js';

const m = await loadModule();
const facts = m.facts();
// The whole address: the module splits it as the tools split a link.
const address = location.href;
const language = () =>
  useLanguage(m, $('language').value, () => ({
    target: facts.target,
    budget: number(facts.budget),
    create: say('create'),
    version: facts.version,
    command: facts.commands.repeat,
    compareCommand: facts.commands.compare,
    costs: say('costGenerations'),
  }));
$('language').value = m.language(address, navigator.language || '');
language();
// The method lists are filled before the texts go in.
const method = setUpMethod(facts);
translate();

const notices = []; // [key, values]
let search = await startWorker(onHost);
const workers = search !== null;
if (!workers) {
  search = pageHost(m, onHost);
  notices.push(['noticeWorkers', {}]);
}
const send = (message) => search.send(message);
method.listen(send);

const controls = setUpControls(m, facts, send);
const time = setUpTimeControl(m, facts, send);
const runAgain = setUpRunAgain(m, send);
const lesson = setUpLesson(facts, send);
const announcements = setUpAnnouncements(facts);
const population = setUpPopulation(facts);
const stage = setUpStage(facts);
const frames = frameScheduler(send);
const saveHistory = setUpExports(send);
setUpZoom(facts.width, facts.height);
setUpLinkCopy(() => controls.state().link);
const repetitions = setUpRepetitions({ m, facts, search, workers, state: controls.state });
const comparison = setUpComparison({ m, facts, search, workers, state: controls.state });
// Open where there is room for it, one click away on a narrow screen.
$('population-panel').open = matchMedia('(min-width: 700px)').matches;

const pictureContext = $('picture').getContext('2d');
let lastFrame = null;

// The curve's canvas: 600 x 220 at 12 px text, or in the projector view as
// large as its box there, at 24 px text (the view's CSS pixels).
const curve = $('curve');
function curveSize() {
  const projector = document.fullscreenElement === $('top') && $('top').classList.contains('projector');
  const [width, height] = projector ? [Math.round(curve.clientWidth), Math.round(curve.clientHeight)] : [600, 220];
  if (curve.width !== width || curve.height !== height) Object.assign(curve, { width, height });
  return projector ? [24] : [];
}

function showNotices(state) {
  const lines = notices.map(([key, values]) => say(key, values));
  if (state.overBudget) lines.push(say('noticeBudget'));
  const notice = $('notice');
  notice.hidden = lines.length === 0;
  notice.textContent = lines.join(' ');
}

// Everything the page shows of a frame, but the picture.
function showFrame(message) {
  controls.show(message.state);
  time.show(message.state);
  runAgain.show(message.state);
  method.show(message.state);
  lesson.show(message.state);
  announcements.show(message.state);
  population.show(message.population);
  stage.show(message.population);
  showNotices(message.state);
  followLink(message.state.link);
  drawCurve($('curve'), message.curve, facts.target, ...curveSize());
}

function onHost(message) {
  dispatch(message, {
    opened: ({ error }) => {
      if (error) notices.push(['noticeLink', { reason: error }]);
      controls.enable();
    },
    frame: (frame) => {
      if (frame.pixels) {
        pictureContext.putImageData(new ImageData(frame.pixels, facts.width, facts.height), 0, 0);
      }
      // The population comes only when it changed: the last one stays.
      lastFrame = { ...frame, population: frame.population ?? lastFrame?.population ?? null };
      showFrame(frame);
      frames.arrived(frame.state.running && !frame.state.paused);
    },
    history: ({ csv }) => saveHistory(csv),
    runs: (runs) => pageRuns(runs),
  });
}

// The projector view, entered or left (after the stage has fitted it):
// the curve at its size there.
document.addEventListener('fullscreenchange', () => lastFrame && showFrame(lastFrame));
window.addEventListener('resize', () => lastFrame && drawCurve(curve, lastFrame.curve, facts.target, ...curveSize()));

// Another language: every text anew, and the link names it.
$('language').addEventListener('change', () => {
  language();
  translate();
  controls.translate();
  time.translate();
  runAgain.translate();
  method.translate();
  lesson.translate();
  repetitions.translate();
  comparison.translate();
  send(toHost.language($('language').value));
  if (lastFrame) showFrame(lastFrame);
});

send(toHost.open(address));
