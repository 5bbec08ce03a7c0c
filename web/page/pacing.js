// Paces running modes by their periods on the browser's animation frames.
//
// Each run is due again one period after its last tick. At every animation
// frame the pacer ticks what is due, one tick of each due run in turn (a turn
// that starts one run later at each frame, so that no run always comes
// last), until the frame's time budget is spent; runs with period 0 (back to
// back) share what is left of the budget, each at least one tick a frame. A run that has fallen more than
// `maxLag` behind (a hidden tab, a stalled machine, a debugger) starts afresh
// from now instead of catching up with a storm of ticks, and a paused pacer
// (a hidden tab) ticks nothing.
//
// A run is any object with tick(), which draws one tick and answers the
// period until the next, in milliseconds.

export class Pacer {
  // budget: milliseconds of ticking per frame; maxLag: milliseconds a run may
  // be behind before it starts afresh; clock: () => milliseconds (the page
  // passes performance.now, tests a clock of their own).
  constructor({ budget = 8, maxLag = 250, clock }) {
    this.budget = budget;
    this.maxLag = maxLag;
    this.clock = clock;
    this.entries = [];
    this.turn = 0;
    this.paused = false;
  }

  // Starts pacing `run`, whose first tick is due `period` ms from `now`.
  add(run, period, now) {
    this.entries.push({ run, period, due: now + period });
  }

  remove(run) {
    this.entries = this.entries.filter((entry) => entry.run !== run);
  }

  clear() {
    this.entries = [];
  }

  // Stops ticking until resume (the page is hidden).
  pause() {
    this.paused = true;
  }

  // Ticks again from `now` on: every run is due one period from now, as if it
  // had just ticked; the time away is not made up.
  resume(now) {
    this.paused = false;
    for (const entry of this.entries)
      entry.due = now + entry.period;
  }

  // One animation frame at time `now`: ticks what is due within the budget and
  // answers the runs that ticked (to be painted).
  frame(now) {
    const ticked = new Set();
    const count = this.entries.length;
    if (this.paused || count === 0)
      return ticked;
    const start = this.clock();
    const spent = () => this.clock() - start;
    const first = this.turn % count;
    this.turn = (this.turn + 1) % count;
    const order = [];
    for (let i = 0; i < count; ++i)
      order.push(this.entries[(first + i) % count]);

    // Runs with a period: one due tick of each in turn, again and again, so
    // that a run far behind cannot take the whole budget from the others.
    const periodic = order.filter((entry) => entry.period > 0);
    for (const entry of periodic)
      if (now - entry.due > this.maxLag)
        entry.due = now;
    let due = periodic.filter((entry) => entry.due <= now);
    while (due.length && spent() < this.budget) {
      for (const entry of due) {
        if (spent() >= this.budget)
          break;
        this.tickEntry(entry);
        ticked.add(entry.run);
        // A run that now asks for back-to-back ticks joins those below.
        entry.due = entry.period > 0 ? entry.due + entry.period : now;
      }
      due = due.filter((entry) => entry.period > 0 && entry.due <= now);
    }

    // Back-to-back runs: an equal share each of what is left, at least one tick.
    const backToBack = order.filter((entry) => entry.period === 0);
    for (let i = 0; i < backToBack.length; ++i) {
      const entry = backToBack[i];
      const share = (this.budget - spent()) / (backToBack.length - i);
      const until = spent() + share;
      do {
        this.tickEntry(entry);
        ticked.add(entry.run);
      } while (entry.period === 0 && spent() < until);
      if (entry.period > 0)
        entry.due = now + entry.period;
    }
    return ticked;
  }

  tickEntry(entry) {
    const period = entry.run.tick();
    entry.period = period > 0 ? period : 0;
  }
}
