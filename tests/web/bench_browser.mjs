// A benchmark, not a test: per mode, the time of a tick in headless Chromium
// beside the native bench's, and the time to paint a whole frame.
//   node --no-experimental-fetch tests/web/bench_browser.mjs [--size WxH] [--ticks N] [--mode NAME]
// Uses build/wasm/site, build/native/tools/bench and the chromium on PATH
// (or KOSAVER_CHROMIUM).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { Browser } from './browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const top = path.resolve(here, '../..');
const { serveSite } = await import(path.join(top, 'web/serve.mjs'));

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(`--${name}`);
  return at >= 0 && at + 1 < args.length ? args[at + 1] : fallback;
};
const [width, height] = option('size', '1280x720').split('x').map(Number);
const ticks = Number(option('ticks', '200'));
const only = option('mode', null);
const seed = 1766361600;
if (!(width > 0 && height > 0 && ticks > 0)) {
  console.error('usage: bench_browser.mjs [--size WxH] [--ticks N] [--mode NAME]');
  process.exit(2);
}

function nativeNs(mode) {
  const out = execFileSync(path.join(top, 'build/native/tools/bench'),
    ['--mode', mode, '--ticks', String(ticks), '--size', `${width}x${height}`], { encoding: 'utf8' });
  const row = out.split('\n').find((line) => line.startsWith(mode + ' '));
  return Number(row.trim().split(/\s+/)[2]);
}

const chromium = process.env.KOSAVER_CHROMIUM ?? 'chromium';
const { server, url } = await serveSite(path.join(top, 'build/wasm/site'), 0);
const profile = mkdtempSync(path.join(os.tmpdir(), 'kosaver-bench-'));
const browser = await Browser.launch(chromium, { userDataDir: profile });
try {
  const page = await browser.newPage();
  await page.send('Page.navigate', { url: url + '#mode=qix' });
  for (let i = 0; i < 100 && !(await page.evaluate('typeof window.kosaver === "object"')); ++i)
    await new Promise((resolve) => setTimeout(resolve, 100));
  await page.evaluate('kosaver.ready');
  const names = await page.evaluate(`[...document.querySelectorAll('#mode option')].map((o) => o.value)`);
  console.log(`${width}x${height}, ${ticks} ticks a mode, seed ${seed}`);
  console.log('mode          browser us/tick  native us/tick   ratio   paint ms');
  const ratios = [];
  for (const mode of names.filter((name) => !only || name === only)) {
    const result = await page.evaluate(`(async () => {
      const { ModeLibrary } = await import('./modes.js');
      const library = await ModeLibrary.load();
      const run = library.start(library.find(${JSON.stringify(mode)}), { width: ${width}, height: ${height}, seed: ${seed} });
      const start = performance.now();
      for (let i = 0; i < ${ticks}; ++i) run.tick();
      const tick = (performance.now() - start) / ${ticks};
      const canvas = document.createElement('canvas');
      canvas.width = ${width};
      canvas.height = ${height};
      const context = canvas.getContext('2d');
      const paintStart = performance.now();
      for (let i = 0; i < 20; ++i) { run.painted = false; run.paint(context); }
      const paint = (performance.now() - paintStart) / 20;
      run.stop();
      return { tick, paint };
    })()`);
    const native = nativeNs(mode) / 1000;
    const browserUs = result.tick * 1000;
    const ratio = browserUs / native;
    ratios.push(ratio);
    console.log(`${mode.padEnd(12)} ${browserUs.toFixed(1).padStart(16)} ${native.toFixed(1).padStart(15)} ` +
      `${ratio.toFixed(2).padStart(7)} ${result.paint.toFixed(2).padStart(10)}`);
  }
  ratios.sort((a, b) => a - b);
  if (ratios.length)
    console.log(`median ratio ${ratios[Math.floor(ratios.length / 2)].toFixed(2)}`);
} finally {
  await browser.close();
  server.closeAllConnections();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
