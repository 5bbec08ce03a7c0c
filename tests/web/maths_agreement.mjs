// Finds the first tick where a mode's maths differ between the native build
// and the WebAssembly build: the native maths trace streams every
// transcendental call the mode made natively (function, arguments, result),
// and the WebAssembly maths library answers each call again. Before that
// tick both builds computed the same numbers, so they drew the same frames.
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';

// How the native programs run for the comparison: in UTC (the clock mode's
// clock) and with glibc's maths on the code paths every x86-64 processor has
// (glibc picks FMA code by the processor, which rounds a few results
// otherwise), so that every machine compares the same numbers.
export const nativeEnvironment = { ...process.env, TZ: 'UTC', GLIBC_TUNABLES: 'glibc.cpu.hwcaps=-AVX2,-FMA,-FMA4,-AVX' };

const kRecordBytes = 32;
const kFunctionNames = ['sin', 'cos', 'tan', 'asin', 'acos', 'atan', 'atan2', 'exp', 'exp2', 'expm1', 'log', 'log2',
  'log10', 'log1p', 'pow', 'sinh', 'cosh', 'tanh', 'hypot', 'cbrt', 'sinf', 'cosf', 'expf', 'logf'];

// Loads the WebAssembly maths module (maths_check.js from the WebAssembly build).
export async function loadMathsCheck(path) {
  const require = createRequire(import.meta.url);
  const factory = require(path);
  const module = await factory();
  return (fn, x, y) => module._maths_value(fn, x, y);
}

function sameBits(a, b) {
  return Object.is(a, b) || (Number.isNaN(a) && Number.isNaN(b));
}

// Runs the trace for one mode and answers { calls, difference } where
// difference is null when every call agreed, else the first call that did not:
// { tick, fn, x, y, native, wasm }.
export function firstDifference(mathsValue, tracePath, { mode, width, height, ticks, seed, clock }) {
  return new Promise((resolve, reject) => {
    const child = spawn(tracePath, ['--mode', mode, '--size', `${width}x${height}`, '--ticks', String(ticks),
      '--seed', String(seed), '--clock', String(clock), '--out', '-'],
    { stdio: ['ignore', 'pipe', 'inherit'], env: nativeEnvironment });
    let pending = Buffer.alloc(0);
    let calls = 0;
    let difference = null;
    child.stdout.on('data', (chunk) => {
      if (difference) return;
      const data = pending.length ? Buffer.concat([pending, chunk]) : chunk;
      const whole = data.length - (data.length % kRecordBytes);
      for (let at = 0; at < whole; at += kRecordBytes) {
        const tick = data.readInt32LE(at);
        const fn = data.readInt32LE(at + 4);
        const x = data.readDoubleLE(at + 8);
        const y = data.readDoubleLE(at + 16);
        const native = data.readDoubleLE(at + 24);
        ++calls;
        const wasm = mathsValue(fn, x, y);
        if (!sameBits(native, wasm)) {
          difference = { tick, fn: kFunctionNames[fn] ?? String(fn), x, y, native, wasm };
          child.kill();  // the rest of the trace cannot matter
          break;
        }
      }
      pending = Buffer.from(data.subarray(whole));
    });
    child.on('error', reject);
    child.on('close', (code, signal) => {
      if (!difference && (code !== 0 || pending.length))
        reject(new Error(`maths_trace for ${mode} ended with ${signal ?? code}`));
      else
        resolve({ calls, difference });
    });
  });
}
