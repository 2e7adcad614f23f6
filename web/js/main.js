// The page's script: it draws what the search's host posts, forwards the
// user's input to it and asks for frames when the page can draw one. Every
// rule of the search, the window, the scroll bars, the links and the
// statistics is in the module (the same C++ as the desktop program's); the
// search runs in a Web Worker, so that it goes on in a hidden tab and the
// page stays free for drawing and input.

import { drawCurve } from './charts.js';
import { setUpControls } from './controls.js';
import { $, german } from './dom.js';
import { setUpExports, setUpZoom } from './export.js';
import { frameScheduler } from './frames.js';
import { pageHost, startWorker } from './hosts.js';
import { followLink, setUpLinkCopy } from './link.js';
import { setUpPopulation } from './population.js';
import { setUpRepetitions } from './repetitions.js';
import { setUpTimeControl } from './time.js';

const m = await RechteckeModule();
const texts = m.texts();
const notices = [];

let search = await startWorker(onHost);
const workers = search !== null;
if (!workers) {
  search = pageHost(m, onHost);
  notices.push(
    'Dieser Browser startet hier keinen Web Worker: die Suche läuft in Zeitscheiben auf der Seite ' +
      'und hält an, solange der Tab verborgen ist.',
  );
}
const send = (message) => search.send(message);

const controls = setUpControls(m, texts, send);
const time = setUpTimeControl(m, texts, send);
const population = setUpPopulation(texts);
// Open where there is room beside the picture for it, one click away on a
// narrow screen.
$('population-panel').open = matchMedia('(min-width: 700px)').matches;
const frames = frameScheduler(send);
const saveHistory = setUpExports(send);
setUpZoom(texts.width, texts.height);
setUpLinkCopy(() => controls.state().link);
const repetitions = setUpRepetitions({ m, texts, search, workers, state: controls.state });

document.querySelectorAll('.target').forEach((el) => {
  el.textContent = texts.target;
});
$('curve').setAttribute(
  'aria-label',
  `Beste, mittlere und schlechteste Überlagerungsfläche je Generation, logarithmisch, Schwelle ${texts.target} gestrichelt`,
);
$('ecdf').setAttribute('aria-label', `Anteil der Läufe, die ${texts.target} bis zur Generation erreicht haben`);

const pictureContext = $('picture').getContext('2d');

function showNotices(state) {
  const lines = [...notices];
  if (state.overBudget) {
    lines.push(`Nach ${german(state.budget)} Generationen nicht fertig: angehalten. „${texts.create}“ beginnt neu.`);
  }
  const notice = $('notice');
  notice.hidden = lines.length === 0;
  notice.textContent = lines.join(' ');
}

function onHost(message) {
  switch (message.type) {
    case 'opened':
      if (message.error) notices.push(`Link nicht übernommen: ${message.error}.`);
      controls.enable();
      break;
    case 'frame':
      if (message.pixels) {
        pictureContext.putImageData(new ImageData(message.pixels, texts.width, texts.height), 0, 0);
      }
      controls.show(message.state);
      time.show(message.state);
      population.show(message.population);
      showNotices(message.state);
      followLink(message.state.link);
      drawCurve($('curve'), message.curve, texts.target);
      frames.arrived(message.state.running && !message.state.paused);
      break;
    case 'history':
      saveHistory(message.csv);
      break;
    case 'runs':
      repetitions.runs(message);
      break;
    default:
      break;
  }
}

send({ type: 'open', query: location.search.slice(1) });
