// The page's file server: what it answers, and that no address reaches a
// file outside the site.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { mkdtempSync, mkdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { serveSite } from '../../web/serve.mjs';

let top, site, server, port;

before(async () => {
  top = mkdtempSync(path.join(os.tmpdir(), 'kosaver-serve-'));
  site = path.join(top, 'site');
  mkdirSync(path.join(site, 'sub'), { recursive: true });
  writeFileSync(path.join(site, 'index.html'), '<!DOCTYPE html><title>page</title>');
  writeFileSync(path.join(site, 'kosaver_modes.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d]));
  writeFileSync(path.join(site, 'sub', 'index.html'), 'sub page');
  writeFileSync(path.join(top, 'secret.txt'), 'outside the site');
  symlinkSync(path.join(top, 'secret.txt'), path.join(site, 'link.txt'));
  ({ server } = await serveSite(site, 0));
  port = server.address().port;
});

after(() => {
  server.close();
  rmSync(top, { recursive: true, force: true });
});

// One request with the path sent exactly as given (no client-side tidying).
function fetchRaw(method, rawPath) {
  return new Promise((resolve, reject) => {
    const req = request({ host: '127.0.0.1', port, method, path: rawPath }, (res) => {
      const chunks = [];
      res.on('data', (chunk) => chunks.push(chunk));
      res.on('end', () => resolve({ status: res.statusCode, type: res.headers['content-type'],
        body: Buffer.concat(chunks).toString('utf8') }));
    });
    req.on('error', reject);
    req.end();
  });
}

test('it listens on the loopback address only', () => {
  assert.equal(server.address().address, '127.0.0.1');
});

test('files of the site come with their types', async () => {
  const cases = [
    { path: '/', status: 200, type: 'text/html; charset=utf-8', body: '<!DOCTYPE html><title>page</title>' },
    { path: '/index.html', status: 200, type: 'text/html; charset=utf-8' },
    { path: '/kosaver_modes.wasm', status: 200, type: 'application/wasm' },
    { path: '/sub/', status: 200, body: 'sub page' },
    { path: '/index.html?x=1#y', status: 200 },
    { path: '/missing.js', status: 404 },
    { path: '/sub', status: 404 },  // a folder is no file
  ];
  for (const c of cases) {
    const got = await fetchRaw('GET', c.path);
    assert.equal(got.status, c.status, c.path);
    if (c.type)
      assert.equal(got.type, c.type, c.path);
    if (c.body)
      assert.equal(got.body, c.body, c.path);
  }
});

test('no address reaches a file outside the site', async () => {
  for (const raw of ['/../secret.txt', '/..%2fsecret.txt', '/%2e%2e/secret.txt', '/sub/../../secret.txt',
    '/%2e%2e%2f%2e%2e%2fsecret.txt', '/link.txt', '//' + path.join(top, 'secret.txt'), '/%00', '/%']) {
    const got = await fetchRaw('GET', raw);
    assert.notEqual(got.status, 200, raw);
    assert.ok(!got.body.includes('outside the site'), raw);
  }
});

test('only GET and HEAD are answered', async () => {
  assert.equal((await fetchRaw('HEAD', '/index.html')).status, 200);
  assert.equal((await fetchRaw('HEAD', '/index.html')).body, '');
  for (const method of ['POST', 'PUT', 'DELETE'])
    assert.equal((await fetchRaw(method, '/index.html')).status, 405, method);
});
