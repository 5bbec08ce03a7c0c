// Headless Chromium driven through the DevTools protocol over a pipe (the
// browser reads commands from its descriptor 3 and answers on 4, one JSON
// message each, ended by a NUL byte): no port, no library beyond node's own.
//
//   const browser = await Browser.launch(chromiumPath, { userDataDir, env });
//   const page = await browser.newPage();   // a tab, with its session
//   await page.send('Page.navigate', { url });
//   page.on('Runtime.consoleAPICalled', (event) => ...);
//   await browser.close();                   // ends the browser by its pid
import { spawn } from 'node:child_process';
import { EventEmitter } from 'node:events';

const kFlags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--remote-debugging-pipe', '--window-size=1280,1000'];

class Session extends EventEmitter {
  constructor(browser, sessionId) {
    super();
    this.browser = browser;
    this.sessionId = sessionId;
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  // Evaluates `expression` in the page, waiting for a promise it gives, and
  // answers its value (which must survive JSON).
  async evaluate(expression) {
    const reply = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (reply.exceptionDetails) {
      const text = reply.exceptionDetails.exception?.description ?? reply.exceptionDetails.text;
      throw new Error(`in the page: ${text}`);
    }
    return reply.result.value;
  }
}

export class Browser {
  static async launch(executable, { userDataDir, env = process.env, extraFlags = [] }) {
    const flags = [...kFlags, `--user-data-dir=${userDataDir}`, ...extraFlags];
    // Chromium refuses to start as root without its sandbox turned off; other
    // users keep the sandbox.
    if (process.getuid?.() === 0)
      flags.push('--no-sandbox');
    // A process group of its own, whose id is the browser's pid: its helper
    // processes can be ended with it.
    const child = spawn(executable, [...flags, 'about:blank'],
      { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'], env, detached: true });
    const browser = new Browser(child);
    await browser.send('Browser.getVersion');
    return browser;
  }

  constructor(child) {
    this.child = child;
    this.nextId = 1;
    this.waiting = new Map();
    this.sessions = new Map();
    this.exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve(signal ?? code)));
    this.stderr = '';
    child.stderr.on('data', (chunk) => {
      this.stderr = (this.stderr + chunk).slice(-20000);
    });
    this.output = child.stdio[3];
    const input = child.stdio[4];
    let pending = Buffer.alloc(0);
    input.on('data', (chunk) => {
      pending = Buffer.concat([pending, chunk]);
      let end;
      while ((end = pending.indexOf(0)) >= 0) {
        const message = JSON.parse(pending.subarray(0, end).toString('utf8'));
        pending = pending.subarray(end + 1);
        this.dispatch(message);
      }
    });
    this.exited.then((how) => {
      for (const { reject } of this.waiting.values())
        reject(new Error(`the browser ended (${how}) before it answered\n${this.stderr}`));
      this.waiting.clear();
    });
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const waiter = this.waiting.get(message.id);
      this.waiting.delete(message.id);
      if (!waiter)
        return;
      if (message.error)
        waiter.reject(new Error(`${waiter.method}: ${message.error.message}`));
      else
        waiter.resolve(message.result);
      return;
    }
    const session = this.sessions.get(message.sessionId);
    if (session)
      session.emit(message.method, message.params);
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId)
      message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject, method });
      this.output.write(JSON.stringify(message) + '\0');
    });
  }

  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const session = new Session(this, sessionId);
    this.sessions.set(sessionId, session);
    return session;
  }

  // Asks the browser to close, then ends it by its pid if it has not within
  // a few seconds; answers once it has exited, after ending whatever of its
  // process group is left.
  async close() {
    if (this.child.exitCode === null && this.child.signalCode === null) {
      this.send('Browser.close').catch(() => {});
      const timer = setTimeout(() => this.child.kill('SIGKILL'), 10000);
      await this.exited;
      clearTimeout(timer);
    }
    try {
      process.kill(-this.child.pid, 'SIGKILL');
    } catch {
      // the group has ended already
    }
  }
}
