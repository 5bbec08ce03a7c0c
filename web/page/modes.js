// The modes' WebAssembly module as the page uses it: the catalogue, and runs
// of a mode on a canvas of their own. kosaver_modes.js (a classic script)
// defines the factory KosaverModes; the .wasm is compiled once and every
// instance shares the compiled code.
//
// The driver in the module keeps one running mode per instance, so each run
// is an instance of its own.

const kWasmFile = 'kosaver_modes.wasm';

async function compileModule() {
  const response = await fetch(kWasmFile, { credentials: 'same-origin' });
  if (!response.ok)
    throw new Error(`${kWasmFile}: ${response.status} ${response.statusText}`);
  return WebAssembly.compileStreaming(response);
}

export class ModeLibrary {
  static async load() {
    const library = new ModeLibrary(await compileModule());
    const module = await library.instance();
    const count = module._web_mode_count();
    for (let row = 0; row < count; ++row) {
      library.catalogue.push({
        row,
        name: module.UTF8ToString(module._web_mode_name(row)),
        description: module.UTF8ToString(module._web_mode_description(row)),
        period: module._web_mode_period(row),
      });
    }
    library.spare = module;
    return library;
  }

  constructor(compiled) {
    this.compiled = compiled;
    this.catalogue = [];
    this.spare = null;  // an instance made and not yet used
  }

  find(name) {
    return this.catalogue.find((mode) => mode.name === name) ?? null;
  }

  instance() {
    if (this.spare) {
      const module = this.spare;
      this.spare = null;
      return Promise.resolve(module);
    }
    const compiled = this.compiled;
    return globalThis.KosaverModes({
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
        return {};
      },
    });
  }

  // Starts `mode` (a catalogue entry) on a width x height canvas as a saver
  // started at second `seed`, at `pace` (0 as designed, 1 gentle). With
  // `testClock` (seconds since 1970) the clock mode reads a clock of its own
  // that starts there and advances by the period at every tick.
  async start(mode, { width, height, seed, pace = 0, testClock = -1 }) {
    const module = await this.instance();
    module._web_use_test_clock(testClock);
    const period = module._web_start(mode.row, width, height, seed, pace);
    if (period < 0)
      throw new Error(`${mode.name} cannot start at ${width}x${height} with seed ${seed}`);
    return new ModeRun(module, mode, width, height, period);
  }
}

export class ModeRun {
  constructor(module, mode, width, height, period) {
    this.module = module;
    this.mode = mode;
    this.width = width;
    this.height = height;
    this.period = period;
    this.ticks = 0;
  }

  // One timer tick; answers the period until the next, in milliseconds.
  tick() {
    this.period = this.module._web_tick();
    ++this.ticks;
    return this.period;
  }

  // The frame as RGBA bytes, a view into the module's memory that the next
  // call into the module may invalidate.
  frame() {
    const address = this.module._web_frame();
    return new Uint8ClampedArray(this.module.HEAPU8.buffer, address, this.width * this.height * 4);
  }

  paint(context) {
    context.putImageData(new ImageData(this.frame(), this.width, this.height), 0, 0);
  }

  stop() {
    this.module._web_stop();
    this.module = null;
  }
}
