// The page in headless Chromium, end to end:
//   node --no-experimental-fetch browser_test.mjs --site DIR --maths-check FILE.js
//        --native BUILD_DIR --chromium PATH --work DIR
// It serves the site on a loopback port of its own and checks that the page
// loads with no console error and asks for nothing but its own files; that
// every gallery tile animates and a click on one shows it large; that the
// single-mode view keeps its period, honours the gentle pace, stops while
// hidden and goes full screen; and that every mode's frame after a number of ticks equals the
// native render of the same start (a mode whose picture differs, because the
// maths libraries differ, up to the tick where its maths first differ).
// Ends with "N passed, N failed".
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { Browser } from './browser.mjs';
import { firstDifference, loadMathsCheck, nativeEnvironment } from './maths_agreement.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const { serveSite } = await import(path.join(here, '../../web/serve.mjs'));

// The modes whose pictures differ between the browser and the native build
// after kTicks ticks of the comparison's start, and why. Every other mode
// must match pixel for pixel after kTicks ticks; these match up to the tick
// where their maths first differ.
const kPictureDiffers = {
  drift: 'its atan2, sin and cos results differ in the last bit, and the chaos game amplifies that',
  turtle: 'its cos differs in the last bit, and the exact comparisons of the turtle turn that into another figure',
};

const kWidth = 320;
const kHeight = 240;
const kTicks = 300;
const kSeed = 1766361600;    // 2025-12-22 00:00 UTC
const kClock = 1766404800;   // 2025-12-22 12:00 UTC, the clock mode's clock
const kDeadline = 90000;     // ms for anything the test waits for

function options() {
  const wanted = ['site', 'maths-check', 'native', 'chromium', 'work'];
  const got = {};
  const argv = process.argv.slice(2);
  for (let i = 0; i + 1 < argv.length; i += 2)
    got[argv[i].replace(/^--/, '')] = argv[i + 1];
  for (const name of wanted) {
    if (!got[name]) {
      console.error(`usage: browser_test.mjs ${wanted.map((n) => `--${n} ...`).join(' ')}`);
      process.exit(2);
    }
  }
  return got;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `probe` until it answers something true, or fails after the deadline.
async function waitFor(what, probe, deadline = kDeadline) {
  const until = Date.now() + deadline;
  for (;;) {
    const value = await probe();
    if (value)
      return value;
    if (Date.now() > until)
      throw new Error(`gave up waiting for ${what}`);
    await sleep(100);
  }
}

let passed = 0;
let failed = 0;
function check(name, ok, detail = '') {
  if (ok) {
    ++passed;
    console.log(`ok    ${name}${detail ? `: ${detail}` : ''}`);
  } else {
    ++failed;
    console.log(`FAIL  ${name}${detail ? `: ${detail}` : ''}`);
  }
}
async function step(name, body) {
  try {
    await body();
  } catch (error) {
    check(name, false, error.stack ?? String(error));
  }
}

// The native render of `mode` after `ticks` ticks, as RGBA bytes.
function nativeFrame(render, work, mode, ticks) {
  const file = path.join(work, `${mode}-${ticks}.png`);
  execFileSync(render, ['--mode', mode, '--size', `${kWidth}x${kHeight}`, '--ticks', String(ticks),
    '--seed', String(kSeed), '--clock', String(kClock), '--out', file], { env: nativeEnvironment });
  return execFileSync('convert', [file, '-depth', '8', 'rgba:-'], { maxBuffer: 64 << 20 });
}

// Where two RGBA frames differ: null, or the count and the first pixel.
function frameDifference(a, b) {
  if (a.length !== b.length)
    return `sizes differ (${a.length} and ${b.length} bytes)`;
  let count = 0, first = -1;
  for (let i = 0; i < a.length; i += 4) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2] || a[i + 3] !== b[i + 3]) {
      if (first < 0)
        first = i / 4;
      ++count;
    }
  }
  if (!count)
    return null;
  const x = first % kWidth, y = Math.floor(first / kWidth);
  const at = first * 4;
  return `${count} pixels differ, the first at (${x}, ${y}): browser ${[...a.subarray(at, at + 3)]}, ` +
    `native ${[...b.subarray(at, at + 3)]}`;
}

// Each tile's painted canvas, hashed in the page.
const kTileHashes = `[...document.querySelectorAll('#tiles .tile')].map((figure) => {
  const canvas = figure.querySelector('canvas');
  const pixels = new Uint32Array(canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data.buffer);
  let h = 0x811c9dc5;
  for (const p of pixels) h = Math.imul(h ^ p, 16777619) >>> 0;
  return { name: figure.dataset.mode, hash: h };
})`;

async function main() {
  const opts = options();
  const work = opts.work;
  rmSync(work, { recursive: true, force: true });
  mkdirSync(work, { recursive: true });
  const render = path.join(opts.native, 'tools/render');
  const trace = path.join(opts.native, 'tests/web/maths_trace');
  if (!existsSync(opts.chromium))
    throw new Error(`no Chromium at ${opts.chromium}: scripts/install-deps installs Debian's`);
  for (const program of [render, trace]) {
    if (!existsSync(program))
      throw new Error(`${program} is missing: build the native tree first (scripts/test builds it before this test)`);
  }

  const { server, url } = await serveSite(opts.site, 0);
  const browser = await Browser.launch(opts.chromium, {
    userDataDir: mkdtempSync(path.join(work, 'profile-')),
    env: { ...process.env, TZ: 'UTC' },
  });
  const problems = [];
  const foreign = [];
  try {
    const page = await browser.newPage();
    page.on('Runtime.consoleAPICalled', (event) => {
      if (event.type === 'error' || event.type === 'assert')
        problems.push(`console.${event.type}: ${event.args.map((a) => a.value ?? a.description).join(' ')}`);
    });
    page.on('Runtime.exceptionThrown', (event) => {
      const details = event.exceptionDetails;
      problems.push(`exception: ${details.exception?.description ?? details.text}`);
    });
    page.on('Log.entryAdded', ({ entry }) => {
      if (entry.level === 'error')
        problems.push(`${entry.source}: ${entry.text} ${entry.url ?? ''}`);
    });
    page.on('Network.requestWillBeSent', ({ request }) => {
      if (!request.url.startsWith(url) && !/^(data|about|blob):/.test(request.url))
        foreign.push(request.url);
    });
    for (const domain of ['Runtime', 'Log', 'Network', 'Page'])
      await page.send(`${domain}.enable`);
    await page.send('Emulation.setDeviceMetricsOverride', { width: 1280, height: 1000, deviceScaleFactor: 1, mobile: false });

    await step('the gallery loads', async () => {
      await page.send('Page.navigate', { url });
      await waitFor('the page script', () => page.evaluate('typeof window.kosaver === "object"'));
      await page.evaluate('kosaver.ready');
      const tiles = await page.evaluate('kosaver.tiles()');
      check('the gallery shows every mode', tiles.length === 29, `${tiles.length} tiles`);
    });

    await step('every tile animates', async () => {
      const first = new Map((await page.evaluate(kTileHashes)).map(({ name, hash }) => [name, hash]));
      const changed = new Set();
      await waitFor('every tile to change', async () => {
        for (const { name, hash } of await page.evaluate(kTileHashes))
          if (hash !== first.get(name))
            changed.add(name);
        return changed.size === first.size;
      }).catch(() => {});
      const still = [...first.keys()].filter((name) => !changed.has(name));
      check('every tile animates', first.size === 29 && still.length === 0,
        still.length ? `still: ${still.join(' ')}` : `${changed.size} tiles changed`);
      const stale = await page.evaluate('kosaver.stale()');
      check('every tile shows its whole frame, painted where it changed', stale.length === 0, stale.join(' '));
    });

    // Modes beside the 29 tiles in the page's own instance: each run keeps
    // its own generator, colour table, clock and pace.
    await step('frames beside the gallery', async () => {
      const modes = ['blot', 'braid', 'clock', 'galaxy', 'qix', 'triangle'];
      const differing = [];
      for (const mode of modes) {
        const frame = Buffer.from(await page.evaluate(
          `kosaver.frameAfter(${JSON.stringify(mode)}, ${kWidth}, ${kHeight}, ${kSeed}, ${kTicks}, ${kClock}, false)`),
        'base64');
        const difference = frameDifference(frame, nativeFrame(render, work, mode, kTicks));
        if (difference)
          differing.push(`${mode}: ${difference}`);
      }
      const tiles = await page.evaluate('kosaver.tiles().length');
      check('frames drawn beside the running gallery equal the native renders', differing.length === 0 && tiles === 29,
        differing.length ? differing.join('; ') : `${modes.join(' ')} beside ${tiles} tiles`);
    });

    await step('a click shows one mode large', async () => {
      const box = await page.evaluate(`(() => {
        const r = document.querySelector('.tile[data-mode="qix"] canvas').getBoundingClientRect();
        return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
      })()`);
      for (const type of ['mousePressed', 'mouseReleased'])
        await page.send('Input.dispatchMouseEvent', { type, x: box.x, y: box.y, button: 'left', clickCount: 1 });
      const shown = await waitFor('the single view of qix', () => page.evaluate(
        'kosaver.view()?.name === "qix" && kosaver.view().ticks > 2 && kosaver.view()'));
      const hash = await page.evaluate('location.hash');
      const stage = await page.evaluate(`(() => { const s = document.getElementById('stage');
        return { w: s.clientWidth, h: s.clientHeight,
                 description: document.getElementById('description').textContent }; })()`);
      check('a click on a tile shows that mode large', /mode=qix/.test(hash) && shown.width === stage.w &&
        shown.width > 192 && stage.description === 'Shows spinning lines a la Qix(tm)',
      `${hash}, ${shown.width}x${shown.height}, "${stage.description}"`);
      const tiles = await page.evaluate('kosaver.tiles().length');
      check('the gallery stops when one mode is shown', tiles === 0, `${tiles} tiles still run`);
    });

    // The ticks a view draws over a stretch of page time of at least `ms`.
    const measure = async (hash, name, ms) => {
      await page.evaluate(`location.hash = ${JSON.stringify(hash)}`);
      await waitFor(`the view of ${name}`, () => page.evaluate(
        `kosaver.view()?.name === ${JSON.stringify(name)} && kosaver.view().ticks > 0`));
      const a = await page.evaluate('kosaver.view()');
      await sleep(ms);
      const b = await page.evaluate('kosaver.view()');
      return { a, b, interval: (b.elapsed - a.elapsed) / Math.max(1, b.ticks - a.ticks) };
    };

    await step('the view keeps its period', async () => {
      const { b, interval } = await measure(`#mode=roll&seed=${kSeed}`, 'roll', 3000);
      // Never sooner than the period; later only by what a loaded machine may cost.
      const stale = await page.evaluate('kosaver.stale()');
      check('the view shows its whole frame, painted where it changed', stale.length === 0, stale.join(' '));
      check('the view keeps its period (roll, 100 ms)',
        b.ticks <= Math.floor(b.elapsed / 100) + 1 && interval >= 95 && interval <= 300,
        `${b.ticks} ticks in ${Math.round(b.elapsed)} ms, ${interval.toFixed(1)} ms a tick`);
    });

    await step('the gentle pace', async () => {
      const fast = await measure(`#mode=braid&seed=${kSeed}`, 'braid', 1500);
      const gentle = await measure(`#mode=braid&seed=${kSeed}&pace=1`, 'braid', 1500);
      check('the gentle pace keeps braid at 16 ms or more',
        gentle.b.period === 16 && gentle.b.ticks <= Math.floor(gentle.b.elapsed / 16) + 1,
        `${gentle.b.ticks} ticks in ${Math.round(gentle.b.elapsed)} ms at a period of ${gentle.b.period}`);
      check('as designed braid ticks faster than gentle',
        fast.b.period === 1 && fast.b.ticks <= Math.floor(fast.b.elapsed) + 1 && fast.interval < gentle.interval,
        `${fast.interval.toFixed(2)} ms a tick against ${gentle.interval.toFixed(2)}`);
    });

    await step('a hidden page stops', async () => {
      await page.evaluate(`location.hash = "#mode=spiral&seed=${kSeed}"`);
      await waitFor('the view of spiral', () => page.evaluate('kosaver.view()?.name === "spiral" && kosaver.view().ticks > 0'));
      await page.evaluate(`Object.defineProperty(document, 'hidden', { value: true, configurable: true });
        document.dispatchEvent(new Event('visibilitychange'))`);
      const hiddenAt = await page.evaluate('kosaver.view().ticks');
      await sleep(1500);
      const hiddenEnd = await page.evaluate('kosaver.view().ticks');
      await page.evaluate(`delete document.hidden; document.dispatchEvent(new Event('visibilitychange'))`);
      const back = await page.evaluate('kosaver.view()');
      await waitFor('spiral to tick again', () => page.evaluate(`kosaver.view().ticks > ${back.ticks}`));
      const after = await page.evaluate('kosaver.view()');
      const sinceBack = after.elapsed - back.elapsed;
      check('a hidden page ticks nothing, and makes up nothing when shown again',
        hiddenEnd === hiddenAt && after.ticks - back.ticks <= Math.floor(sinceBack / 5) + 2,
        `${hiddenEnd - hiddenAt} ticks while hidden; ${after.ticks - back.ticks} in ${Math.round(sinceBack)} ms back`);
    });

    await step('full screen', async () => {
      await page.evaluate(`location.hash = "#mode=hop&seed=${kSeed}"`);
      await waitFor('the view of hop', () => page.evaluate('kosaver.view()?.name === "hop" && kosaver.view().ticks > 0'));
      const button = await page.evaluate(`(() => {
        const r = document.getElementById('fullscreen').getBoundingClientRect();
        return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
      })()`);
      for (const type of ['mousePressed', 'mouseReleased'])
        await page.send('Input.dispatchMouseEvent', { type, x: button.x, y: button.y, button: 'left', clickCount: 1 });
      const full = await waitFor('the view at the full size', () => page.evaluate(`document.fullscreenElement?.id ===
        'stage' && kosaver.view()?.width === innerWidth && kosaver.view().height === innerHeight && kosaver.view()`));
      await page.evaluate('document.exitFullscreen()');
      const back = await waitFor('the view out of full screen', () => page.evaluate(
        `!document.fullscreenElement && kosaver.view()?.width < innerWidth && kosaver.view()`));
      check('full screen shows the mode at the whole size, and leaving it goes back',
        full.name === 'hop' && back.name === 'hop', `${full.width}x${full.height}, then ${back.width}x${back.height}`);
    });

    await step('frames equal the native renders', async () => {
      const mathsValue = await loadMathsCheck(path.resolve(opts['maths-check']));
      const names = await page.evaluate(`[...document.querySelectorAll('#mode option')].map((o) => o.value)`);
      check('the page offers every mode', names.length === 29, names.join(' '));
      const full = [], partial = [];
      for (const mode of names) {
        const maths = await firstDifference(mathsValue, trace,
          { mode, width: kWidth, height: kHeight, ticks: kTicks, seed: kSeed, clock: kClock });
        const d = maths.difference;
        const differs = mode in kPictureDiffers;
        const ticks = differs && d ? d.tick - 1 : kTicks;
        const where = d ? `maths first differ at tick ${d.tick} (${d.fn})` : 'maths agree';
        if (ticks < 0) {
          check(`${mode}: frame`, false, `${where}: before the first frame, nothing to compare`);
          continue;
        }
        const browserFrame = Buffer.from(await page.evaluate(
          `kosaver.frameAfter(${JSON.stringify(mode)}, ${kWidth}, ${kHeight}, ${kSeed}, ${ticks}, ${kClock})`), 'base64');
        const native = nativeFrame(render, work, mode, ticks);
        const difference = frameDifference(browserFrame, native);
        check(`${mode}: the frame after ${ticks} ticks equals the native render`, difference === null,
          `${where}${difference ? `; ${difference}` : ''}`);
        (differs ? partial : full).push(mode);
        if (differs && ticks !== kTicks) {
          const later = frameDifference(Buffer.from(await page.evaluate(
            `kosaver.frameAfter(${JSON.stringify(mode)}, ${kWidth}, ${kHeight}, ${kSeed}, ${kTicks}, ${kClock})`),
          'base64'), nativeFrame(render, work, mode, kTicks));
          console.log(`      ${mode} after ${kTicks} ticks: ${later ?? 'the same after all'} (${kPictureDiffers[mode]})`);
        }
      }
      console.log(`      pixel for pixel after ${kTicks} ticks: ${full.length} modes; up to their maths: ${partial.join(' ')}`);
    });

    check('no console error or exception', problems.length === 0, problems.join('\n      '));
    check('no request beyond the page\'s own files', foreign.length === 0, foreign.join(' '));
  } finally {
    await browser.close();
    server.closeAllConnections();
    await new Promise((resolve) => server.close(resolve));
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exitCode = failed ? 1 : 0;
}

main().catch((error) => {
  console.error(error.stack ?? String(error));
  console.log(`${passed} passed, ${failed + 1} failed`);
  process.exitCode = 1;
});
