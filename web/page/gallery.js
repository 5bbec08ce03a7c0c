// The page: a gallery of every mode live in small tiles, and one mode large
// with its seed and pace to choose. The address says which: "#" is the
// gallery, "#mode=NAME&seed=S&pace=P" one mode.
//
// window.kosaver answers what the page runs, for scripts and tests:
// ready (a promise), tiles() and view() (what runs and how many ticks it drew),
// frameAfter(), a mode's frame after a number of ticks, and stale(), the runs
// whose canvas does not show their frame.
import { ModeLibrary } from './modes.js';
import { Pacer } from './pacing.js';

const kTileWidth = 192;
const kTileHeight = 144;
const kMaxSeed = 2147483646;

const $ = (id) => document.getElementById(id);
const status = (text) => { $('status').textContent = text; };

const pacer = new Pacer({ budget: 8, maxLag: 250, clock: () => performance.now() });
let library = null;
let tiles = [];        // { run, context, figure } of the gallery
let view = null;       // { run, context, started } of the single view

function nowSeed() {
  return Math.max(1, Math.min(kMaxSeed, Math.floor(Date.now() / 1000)));
}

// A seed the page accepts: a start second from 1 to kMaxSeed.
function validSeed(n) {
  return Number.isInteger(n) && n >= 1 && n <= kMaxSeed;
}

// Shows what the address asks for; a failure is reported on the page.
function safeRoute() {
  try {
    route();
  } catch (error) {
    report(error);
  }
}

function parseAddress() {
  const params = new URLSearchParams(location.hash.replace(/^#/, ''));
  const mode = library.find(params.get('mode') ?? '');
  const seed = Number(params.get('seed'));
  return {
    mode,
    seed: validSeed(seed) ? seed : null,
    pace: params.get('pace') === '1' ? 1 : 0,
  };
}

function address(mode, seed, pace) {
  return `#mode=${encodeURIComponent(mode.name)}&seed=${seed}` + (pace ? `&pace=${pace}` : '');
}

function stopAll() {
  pacer.clear();
  for (const tile of tiles)
    tile.run.stop();
  tiles = [];
  if (view)
    view.run.stop();
  view = null;
}

function periodText(period) {
  return period === 0 ? 'back to back' : `${period} ms`;
}

function showGallery(seed) {
  stopAll();
  $('single').hidden = true;
  $('gallery').hidden = false;
  document.title = 'Kosaver: the 29 modes';
  const box = $('tiles');
  box.replaceChildren();
  for (const mode of library.catalogue) {
    const figure = document.createElement('figure');
    figure.className = 'tile';
    figure.tabIndex = 0;
    figure.dataset.mode = mode.name;
    figure.title = mode.description;
    const canvas = document.createElement('canvas');
    canvas.width = kTileWidth;
    canvas.height = kTileHeight;
    const caption = document.createElement('figcaption');
    caption.append(mode.name + ' ');
    const period = document.createElement('span');
    period.textContent = periodText(mode.period);
    caption.append(period);
    figure.append(canvas, caption);
    const open = () => { location.hash = address(mode, seed, 0); };
    figure.addEventListener('click', open);
    figure.addEventListener('keydown', (event) => {
      if (event.key === 'Enter' || event.key === ' ') {
        event.preventDefault();
        open();
      }
    });
    box.append(figure);
    const run = library.start(mode, { width: kTileWidth, height: kTileHeight, seed });
    const context = canvas.getContext('2d');
    run.paint(context);
    tiles.push({ run, context, figure });
    pacer.add(run, run.period, performance.now());
  }
  status(`${tiles.length} modes, seed ${seed}`);
}

function stageSize() {
  const stage = $('stage');
  return { width: Math.max(1, Math.floor(stage.clientWidth)), height: Math.max(1, Math.floor(stage.clientHeight)) };
}

function showSingle(mode, seed, pace) {
  stopAll();
  $('gallery').hidden = true;
  $('single').hidden = false;
  document.title = `Kosaver: ${mode.name}`;
  $('mode').value = mode.name;
  $('seed').value = String(seed);
  $('pace').value = String(pace);
  $('description').textContent = mode.description;
  const { width, height } = stageSize();
  const canvas = $('view');
  canvas.width = width;
  canvas.height = height;
  const run = library.start(mode, { width, height, seed, pace });
  $('period').textContent = `Period: ${periodText(run.period)}`;
  const context = canvas.getContext('2d');
  run.paint(context);
  const started = performance.now();
  view = { run, context, started };
  pacer.add(run, run.period, started);
  status(`${mode.name} at ${width}x${height}, seed ${seed}`);
}

function route() {
  const { mode, seed, pace } = parseAddress();
  const chosen = seed ?? nowSeed();
  if (!mode)
    return showGallery(chosen);
  // The address names the seed taken, so that reloading or sharing it shows the same start.
  if (seed === null)
    history.replaceState(null, '', address(mode, chosen, pace));
  return showSingle(mode, chosen, pace);
}

function frame(now) {
  const ticked = pacer.frame(now);
  for (const tile of tiles)
    if (ticked.has(tile.run))
      tile.run.paint(tile.context);
  if (view && ticked.has(view.run))
    view.run.paint(view.context);
  requestAnimationFrame(frame);
}

function report(error) {
  status(`The modes could not run: ${error.message ?? error}`);
  console.error(error);
}

function wireControls() {
  for (const mode of library.catalogue) {
    const option = document.createElement('option');
    option.value = mode.name;
    option.textContent = mode.name;
    $('mode').append(option);
  }
  const apply = (seed) => {
    const mode = library.find($('mode').value);
    const typed = Number($('seed').value);
    const chosen = seed ?? (validSeed(typed) ? typed : nowSeed());
    location.hash = address(mode, chosen, Number($('pace').value));
  };
  $('mode').addEventListener('change', () => apply());
  $('pace').addEventListener('change', () => apply());
  $('seed').addEventListener('change', () => apply());
  $('controls').addEventListener('submit', (event) => {
    event.preventDefault();
    apply();
  });
  $('reseed').addEventListener('click', () => apply(nowSeed()));
  $('fullscreen').addEventListener('click', () => {
    $('stage').requestFullscreen().catch((error) => status(`Full screen refused: ${error.message}`));
  });

  // A new size (the window, or full screen) restarts the mode at that size,
  // as a saver window is made at the size it keeps.
  let resizeTimer = 0;
  new ResizeObserver(() => {
    if (!view)
      return;
    clearTimeout(resizeTimer);
    resizeTimer = setTimeout(() => {
      const { width, height } = stageSize();
      if (view && (width !== view.run.width || height !== view.run.height))
        safeRoute();
    }, 150);
  }).observe($('stage'));
}

// The frame of `name` after `ticks` ticks, started as a saver started at
// second `seed` on a width x height canvas, with the clock mode's clock at
// `clock` seconds since 1970; base64 of the RGBA bytes. It runs in an instance
// of its own, as a new saver process would, or with `apart` false in the
// page's, beside what the page shows (as one more window of the process).
async function frameAfter(name, width, height, seed, ticks, clock, apart = true) {
  const where = apart ? await library.fresh() : library;
  const mode = where.find(name);
  if (!mode)
    throw new Error(`no mode ${name}`);
  const run = where.start(mode, { width, height, seed, testClock: clock });
  for (let i = 0; i < ticks; ++i)
    run.tick();
  const bytes = run.frame();
  let text = '';
  for (let at = 0; at < bytes.length; at += 0x8000)
    text += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
  run.stop();
  return btoa(text);
}

async function start() {
  library = await ModeLibrary.load();
  wireControls();
  document.addEventListener('visibilitychange', () => {
    if (document.hidden)
      pacer.pause();
    else
      pacer.resume(performance.now());
  });
  window.addEventListener('hashchange', safeRoute);
  requestAnimationFrame(frame);
  route();
}

// The runs whose canvas shows anything but their frame, once painted up to
// date: none, unless painting only the changed parts missed some.
function stale() {
  const shown = [...tiles, ...(view ? [view] : [])];
  const names = [];
  for (const { run, context } of shown) {
    run.paint(context);
    const painted = context.getImageData(0, 0, run.width, run.height).data;
    const frame = run.frame();
    if (painted.length !== frame.length || painted.some((byte, i) => byte !== frame[i]))
      names.push(run.mode.name);
  }
  return names;
}

const ready = start();
ready.catch(report);

window.kosaver = {
  ready,
  tiles: () => tiles.map(({ run }) => ({ name: run.mode.name, ticks: run.ticks, period: run.period })),
  view: () => view && {
    name: view.run.mode.name,
    ticks: view.run.ticks,
    period: view.run.period,
    elapsed: performance.now() - view.started,
    width: view.run.width,
    height: view.run.height,
  },
  frameAfter,
  stale,
};
