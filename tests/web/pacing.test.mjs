// The page's pacing rules on a clock of the test's own: animation frames come
// when the test says, and a tick costs what the test says.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { Pacer } from '../../web/page/pacing.js';

const kFrame = 1000 / 60;

// A clock that moves only when a run ticks (by the run's cost) or when the
// test moves it to the next animation frame.
class FakeClock {
  constructor() { this.now = 0; }
  read() { return this.now; }
}

class FakeRun {
  constructor(clock, period, cost = 0.01) {
    this.clock = clock;
    this.period = period;
    this.cost = cost;
    this.ticks = 0;
    this.times = [];
  }

  tick() {
    this.times.push(this.clock.now);
    this.clock.now += this.cost;
    ++this.ticks;
    return this.period;
  }
}

function makePacer(clock, options = {}) {
  return new Pacer({ budget: 8, maxLag: 250, clock: () => clock.read(), ...options });
}

// Animation frames every kFrame ms from `from` until `until`.
function frames(pacer, clock, from, until) {
  for (let t = from; t < until; t += kFrame) {
    clock.now = Math.max(clock.now, t);
    pacer.frame(clock.now);
  }
}

test('a run ticks at its period: never sooner, and not fewer while the budget allows', () => {
  for (const period of [1, 5, 10, 30, 100, 400, 1000]) {
    const clock = new FakeClock();
    const pacer = makePacer(clock);
    const run = new FakeRun(clock, period);
    pacer.add(run, period, 0);
    frames(pacer, clock, 0, 10000);
    const expected = Math.floor(10000 / period);
    assert.ok(run.ticks <= expected, `period ${period}: ${run.ticks} ticks in 10 s, more than ${expected}`);
    assert.ok(run.ticks >= expected - Math.ceil(kFrame / period) - 1,
      `period ${period}: ${run.ticks} ticks in 10 s, expected about ${expected}`);
    // No two ticks closer than the period, once the frames allow it: a tick
    // may come late, never early on the schedule.
    for (let i = 1; i < run.times.length; ++i)
      assert.ok(run.times[i] >= period * (i + 1) - 1e-6, `period ${period}: tick ${i + 1} came early`);
  }
});

test('a hidden page ticks nothing, and coming back makes up nothing', () => {
  for (const period of [0, 1, 10, 1000]) {
    const clock = new FakeClock();
    const pacer = makePacer(clock);
    const run = new FakeRun(clock, period, 0.5);
    pacer.add(run, period, 0);
    frames(pacer, clock, 0, 1000);
    pacer.pause();
    const before = run.ticks;
    frames(pacer, clock, 1000, 61000);  // a minute hidden, were frames to come at all
    assert.equal(run.ticks, before, `period ${period}: ticked while hidden`);
    pacer.resume(61000);
    frames(pacer, clock, 61000, 63500);
    const afterwards = run.ticks - before;
    // The seconds after the return look like any others.
    const bound = period === 0 ? 150 * (8 / 0.5 + 1) : Math.floor(2500 / period);
    assert.ok(afterwards <= bound, `period ${period}: ${afterwards} ticks in the 2.5 s after coming back`);
    assert.ok(afterwards > 0, `period ${period}: nothing ticked after coming back`);
  }
});

test('a long stall without pausing starts the schedule afresh instead of a storm of ticks', () => {
  for (const period of [1, 10, 30]) {
    const clock = new FakeClock();
    const pacer = makePacer(clock);
    const run = new FakeRun(clock, period);
    pacer.add(run, period, 0);
    frames(pacer, clock, 0, 1000);
    const before = run.ticks;
    clock.now = 30000;  // no animation frame for 29 s
    pacer.frame(clock.now);
    assert.ok(run.ticks - before <= 1, `period ${period}: ${run.ticks - before} ticks in the first frame back`);
  }
});

test('back-to-back runs tick within the frame budget and share it', () => {
  const cases = [
    { runs: 1, cost: 0.5, budget: 8 },
    { runs: 2, cost: 0.5, budget: 8 },
    { runs: 3, cost: 2, budget: 8 },
    { runs: 1, cost: 20, budget: 8 },  // a tick dearer than the budget: one a frame
  ];
  for (const { runs, cost, budget } of cases) {
    const clock = new FakeClock();
    const pacer = makePacer(clock, { budget });
    const all = [];
    for (let i = 0; i < runs; ++i) {
      const run = new FakeRun(clock, 0, cost);
      all.push(run);
      pacer.add(run, 0, 0);
    }
    const counts = [];
    for (let f = 0; f < 30; ++f) {
      const start = clock.now = Math.max(clock.now, f * kFrame);
      const before = all.map((run) => run.ticks);
      pacer.frame(start);
      counts.push(all.map((run, i) => run.ticks - before[i]));
      const spent = clock.now - start;
      assert.ok(spent <= budget + runs * cost + 1e-9, `${runs} runs at ${cost} ms: ${spent} ms in a frame`);
    }
    for (const perRun of counts) {
      for (const n of perRun)
        assert.ok(n >= 1, `${runs} runs at ${cost} ms: a run got no tick in a frame`);
      const most = Math.max(...perRun), least = Math.min(...perRun);
      assert.ok(most - least <= 1 + Math.ceil(1 / runs), `${runs} runs at ${cost} ms: shares ${perRun}`);
    }
  }
});

test('when the budget is short every run still gets its turn', () => {
  const clock = new FakeClock();
  const pacer = makePacer(clock);
  const runs = [];
  for (let i = 0; i < 29; ++i) {
    const run = new FakeRun(clock, 1, 1);  // 29 runs that want 16 ticks a frame each, at 1 ms a tick
    runs.push(run);
    pacer.add(run, 1, 0);
  }
  for (let f = 0; f < 29; ++f) {
    const start = clock.now = Math.max(clock.now, f * kFrame);
    pacer.frame(start);
    assert.ok(clock.now - start <= 8 + 1 + 1e-9, `frame ${f}: ${clock.now - start} ms`);
  }
  for (const [i, run] of runs.entries())
    assert.ok(run.ticks >= 1, `run ${i} never ticked in 29 frames`);
});

test('a run that answers another period is paced by the new one', () => {
  const clock = new FakeClock();
  const pacer = makePacer(clock);
  const run = new FakeRun(clock, 10);
  pacer.add(run, 10, 0);
  frames(pacer, clock, 0, 1000);
  const at = run.ticks;
  run.period = 100;  // from its next tick on, the run asks for 100 ms
  frames(pacer, clock, 1000, 3000);
  assert.ok(run.ticks - at <= 22 && run.ticks - at >= 18, `${run.ticks - at} ticks in 2 s at 100 ms`);
  run.period = 0;
  const before = run.ticks;
  frames(pacer, clock, 3000, 3100);
  assert.ok(run.ticks - before > 10, 'back to back after answering 0');
});

test('a removed run ticks no more', () => {
  const clock = new FakeClock();
  const pacer = makePacer(clock);
  const kept = new FakeRun(clock, 10), removed = new FakeRun(clock, 10);
  pacer.add(kept, 10, 0);
  pacer.add(removed, 10, 0);
  frames(pacer, clock, 0, 500);
  const at = removed.ticks;
  pacer.remove(removed);
  frames(pacer, clock, 500, 1000);
  assert.equal(removed.ticks, at);
  assert.ok(kept.ticks > at);
});
