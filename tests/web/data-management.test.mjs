// The data-management page in headless Chromium: a learner signs in with the app's login and
// password, sees what the server keeps, deletes it, and the server no longer has the account.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import https from 'node:https';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const serverProgram = process.env.MIRVELLA_SERVER ??
    path.join(here, '..', '..', 'build', 'server', 'mirvella-server');
const chromiumPath = process.env.CHROMIUM ?? '/usr/bin/chromium';
const appId = 'com.TambleStudios.Mirvella';
const login = 'learner one';
const password = 'Grüße aus Köln';
const token = createHash('md5').update(password, 'utf8').digest('hex');

let dir;
let server;
let port;
let ca;

// Starts the real server on a free port and waits for the line that names it.
function startServer() {
  return new Promise((resolve, reject) => {
    server = spawn(serverProgram, [
      '--port', '0', '--data-dir', path.join(dir, 'data'), '--content', dir,
      '--cert', path.join(dir, 'certs', 'cert.pem'), '--key', path.join(dir, 'certs', 'key.pem'),
      '--hash-cost', 'min', '--threads', '4',
    ], { stdio: ['ignore', 'pipe', 'inherit'] });
    let output = '';
    const timer = setTimeout(() => reject(new Error('server did not start: ' + output)), 15000);
    server.stdout.on('data', (chunk) => {
      output += chunk;
      const match = /https:\/\/127\.0\.0\.1:(\d+)\//.exec(output);
      if (match) {
        clearTimeout(timer);
        resolve(Number(match[1]));
      }
    });
    server.on('exit', (code) => reject(new Error('server exited with ' + code)));
  });
}

// A POST to the server, trusting only the test's CA; resolves with [status, body].
function post(urlPath, body, contentType) {
  return new Promise((resolve, reject) => {
    const req = https.request({
      host: '127.0.0.1', port, path: urlPath, method: 'POST', ca,
      headers: { 'Content-Type': contentType, 'Content-Length': Buffer.byteLength(body) },
    }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve([res.statusCode, Buffer.concat(chunks).toString('utf8')]));
    });
    req.on('error', reject);
    req.end(body);
  });
}

function postForm(urlPath, fields) {
  return post(urlPath, new URLSearchParams(fields).toString(), 'application/x-www-form-urlencoded');
}

// The one-entry archive the app wraps every pack in.
function zipOneEntry(name, content) {
  const data = zlib.deflateRawSync(content);
  const crc = zlib.crc32(content);
  const nameBytes = Buffer.from(name);
  const local = Buffer.alloc(30);
  local.writeUInt32LE(0x04034b50, 0); local.writeUInt16LE(20, 4); local.writeUInt16LE(8, 8);
  local.writeUInt32LE(crc, 14); local.writeUInt32LE(data.length, 18);
  local.writeUInt32LE(content.length, 22); local.writeUInt16LE(nameBytes.length, 26);
  const central = Buffer.alloc(46);
  central.writeUInt32LE(0x02014b50, 0); central.writeUInt16LE(20, 4); central.writeUInt16LE(20, 6);
  central.writeUInt16LE(8, 10); central.writeUInt32LE(crc, 16); central.writeUInt32LE(data.length, 20);
  central.writeUInt32LE(content.length, 24); central.writeUInt16LE(nameBytes.length, 28);
  const centralOffset = local.length + nameBytes.length + data.length;
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0); end.writeUInt16LE(1, 8); end.writeUInt16LE(1, 10);
  end.writeUInt32LE(central.length + nameBytes.length, 12); end.writeUInt32LE(centralOffset, 16);
  return Buffer.concat([local, nameBytes, data, central, nameBytes, end]);
}

// A save as the app sends it: multipart fields and the file part "data" named "level.dat".
function save(level, iter, archive) {
  const boundary = 'mirvella-test-boundary';
  const field = (name, value) =>
    `--${boundary}\r\nContent-Disposition: form-data; name="${name}"\r\n\r\n${value}\r\n`;
  const body = Buffer.concat([
    Buffer.from(field('login', login) + field('token', token) + field('level', level) +
                field('iter', iter)),
    Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="data"; ` +
                `filename="level.dat"\r\nContent-Type: application/octet-stream\r\n\r\n`),
    archive,
    Buffer.from(`\r\n--${boundary}--\r\n`),
  ]);
  return post('/mirvella/user/save', body, `multipart/form-data; boundary=${boundary}`);
}

before(async () => {
  dir = mkdtempSync(path.join(tmpdir(), 'mirvella-web-'));
  execFileSync(serverProgram, ['gen-cert', '--out', path.join(dir, 'certs')], { stdio: 'ignore' });
  ca = readFileSync(path.join(dir, 'certs', 'ca.pem'));
  port = await startServer();
  assert.deepEqual(await postForm(`/mirvella/user/add/${appId}`, { login, token }), [200, '0']);
  const favourites = zipOneEntry('packed.dat', Buffer.from('5=005AC,012B', 'ascii'));
  assert.deepEqual(await save('99100', '5', favourites), [200, '0']);
  assert.deepEqual(await postForm('/mirvella/user/state', { login, token }), [200, 'ok|99100=5']);
});

after(() => {
  server?.kill('SIGTERM');
  if (dir) rmSync(dir, { recursive: true, force: true });
});

test('a learner signs in, sees the stored data and deletes it', { timeout: 60000 }, async () => {
  const browser = await chromium.launch({
    executablePath: chromiumPath, headless: true, args: ['--no-sandbox'],
  });
  try {
    const context = await browser.newContext({ ignoreHTTPSErrors: true });
    const page = await context.newPage();
    const pageUrl = `https://127.0.0.1:${port}/mirvella/data-management`;

    await page.goto(pageUrl);
    await page.fill('#login', login);
    await page.fill('#password', 'not the password');
    await page.click('#sign-in');
    assert.match(await page.textContent('#message'), /wrong/);

    await page.fill('#login', login);
    await page.fill('#password', password);
    await page.click('#sign-in');
    assert.equal(await page.textContent('#account'), login);
    assert.match(await page.textContent('#levels'), /English, Words, favourites/);

    await page.check('#confirm');
    await page.click('#delete');
    assert.match(await page.textContent('#deleted'), /deleted/);

    assert.deepEqual(await postForm('/mirvella/user/state', { login, token }), [200, 'none']);
    await page.goto(pageUrl);
    assert.equal(await page.locator('#password').count(), 1, 'signed out after the delete');
  } finally {
    await browser.close();
  }
});
