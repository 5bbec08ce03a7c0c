// A static file server for the page, on the loopback address only:
//   node serve.mjs SITE_DIR [PORT]
// PORT 0 (the default) takes any free port. Prints "web: open http://127.0.0.1:PORT/"
// once it listens. Only GET and HEAD of files inside SITE_DIR are answered.
// Also importable: serveSite(dir, port) answers { server, url }.
import { createServer } from 'node:http';
import { createReadStream, promises as fs } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.json': 'application/json',
};

function refuse(response, code, text) {
  response.writeHead(code, { 'Content-Type': 'text/plain; charset=utf-8' });
  response.end(text + '\n');
}

export function serveSite(dir, port = 0) {
  const root = path.resolve(dir);
  const server = createServer(async (request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD')
      return refuse(response, 405, 'only GET and HEAD');
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
      return refuse(response, 400, 'bad address');
    }
    if (name.endsWith('/'))
      name += 'index.html';
    // The file must lie inside the site, whatever dots or links the address holds.
    const file = path.resolve(root, '.' + name);
    let real;
    try {
      real = await fs.realpath(file);
    } catch {
      return refuse(response, 404, 'not found');
    }
    const realRoot = await fs.realpath(root);
    if (real !== realRoot && !real.startsWith(realRoot + path.sep))
      return refuse(response, 404, 'not found');
    let stat;
    try {
      stat = await fs.stat(real);
    } catch {
      return refuse(response, 404, 'not found');
    }
    if (!stat.isFile())
      return refuse(response, 404, 'not found');
    response.writeHead(200, {
      'Content-Type': kTypes[path.extname(real)] ?? 'application/octet-stream',
      'Content-Length': stat.size,
      'Cache-Control': 'no-cache',
    });
    if (request.method === 'HEAD')
      return response.end();
    createReadStream(real).pipe(response);
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const url = `http://127.0.0.1:${server.address().port}/`;
      resolve({ server, url });
    });
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [dir, port = '0'] = process.argv.slice(2);
  if (!dir || !/^\d+$/.test(port) || Number(port) > 65535) {
    console.error('usage: node serve.mjs SITE_DIR [PORT]');
    process.exit(2);
  }
  serveSite(dir, Number(port)).then(({ url }) => {
    console.log(`web: open ${url} (Ctrl-C stops the server)`);
  }, (error) => {
    console.error(`serve: ${error.message}`);
    process.exit(1);
  });
}
