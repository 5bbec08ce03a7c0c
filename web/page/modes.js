// The modes' WebAssembly module as the page uses it: the catalogue, and runs
// of a mode on a canvas of their own, any number at once in one instance
// (the windows of one saver process).
// kosaver_modes.js (a classic script) defines the factory KosaverModes.

const kWasmFile = 'kosaver_modes.wasm';

async function compileModule() {
  const response = await fetch(kWasmFile, { credentials: 'same-origin' });
  if (!response.ok)
    throw new Error(`${kWasmFile}: ${response.status} ${response.statusText}`);
  return WebAssembly.compileStreaming(response);
}

function instantiate(compiled) {
  return globalThis.KosaverModes({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
      return {};
    },
  });
}

export class ModeLibrary {
  static async load() {
    const compiled = await compileModule();
    return new ModeLibrary(compiled, await instantiate(compiled));
  }

  // Another instance of the same module, as a new saver process finds it:
  // nothing run in this one can touch what runs there.
  async fresh() {
    return new ModeLibrary(this.compiled, await instantiate(this.compiled));
  }

  constructor(compiled, module) {
    this.compiled = compiled;
    this.module = module;
    this.catalogue = [];
    const count = module._web_mode_count();
    for (let row = 0; row < count; ++row) {
      this.catalogue.push({
        row,
        name: module.UTF8ToString(module._web_mode_name(row)),
        description: module.UTF8ToString(module._web_mode_description(row)),
        period: module._web_mode_period(row),
      });
    }
  }

  find(name) {
    return this.catalogue.find((mode) => mode.name === name) ?? null;
  }

  // Starts `mode` (a catalogue entry) on a width x height canvas as a saver
  // started at second `seed`, at `pace` (0 as designed, 1 gentle). With
  // `testClock` (seconds since 1970) the clock mode reads a clock of its own
  // that starts there and advances by the period at every tick.
  start(mode, { width, height, seed, pace = 0, testClock = -1 }) {
    const handle = this.module._web_start(mode.row, width, height, seed, pace, testClock);
    if (handle < 0)
      throw new Error(`${mode.name} cannot start at ${width}x${height} with seed ${seed}`);
    return new ModeRun(this.module, handle, mode, width, height);
  }
}

export class ModeRun {
  constructor(module, handle, mode, width, height) {
    this.module = module;
    this.handle = handle;
    this.mode = mode;
    this.width = width;
    this.height = height;
    this.period = module._web_period(handle);
    this.ticks = 0;
    this.painted = false;
  }

  // One timer tick; answers the period until the next, in milliseconds.
  tick() {
    this.period = this.module._web_tick(this.handle);
    ++this.ticks;
    return this.period;
  }

  // The whole frame as RGBA bytes, a view into the module's memory that the
  // next call into the module may invalidate.
  frame() {
    const address = this.module._web_frame(this.handle);
    return new Uint8ClampedArray(this.module.HEAPU8.buffer, address, this.width * this.height * 4);
  }

  // Paints what changed since the last paint (the whole frame the first time).
  paint(context) {
    if (!this.painted) {
      context.putImageData(new ImageData(this.frame(), this.width, this.height), 0, 0);
      this.painted = true;
      return;
    }
    const count = this.module._web_changes(this.handle);
    if (count <= 0)
      return;
    const module = this.module;
    const boxes = new Int32Array(module.HEAP32.buffer, module._web_boxes(this.handle), count * 4);
    const pixels = new Uint8ClampedArray(module.HEAPU8.buffer, module._web_rgba(this.handle),
      this.width * this.height * 4);
    const image = new ImageData(pixels, this.width, this.height);
    for (let i = 0; i < count * 4; i += 4)
      context.putImageData(image, 0, 0, boxes[i], boxes[i + 1], boxes[i + 2] - boxes[i], boxes[i + 3] - boxes[i + 1]);
  }

  stop() {
    if (this.module)
      this.module._web_stop(this.handle);
    this.module = null;
  }
}
