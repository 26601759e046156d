// What the browser tests and the benchmark share: a static server for the
// built site, Debian's chromium driven headless through puppeteer-core,
// and pages whose console is kept and watched.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const siteDir = process.env.FZ_SITE || path.join(repoRoot, 'build-web/site');

const kinds = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.webmanifest': 'application/manifest+json',
  '.txt': 'text/plain; charset=utf-8',
};

// Serves `root`, and the files of `extra` (name -> full path) beside it.
export function startServer(root = siteDir, extra = {}, port = 0) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = extra[name] || path.join(root, path.normalize(name));
    if (!extra[name] && !file.startsWith(root)) { response.writeHead(403).end(); return; }
    fs.stat(file, (error, stat) => {
      if (error || !stat.isFile()) { response.writeHead(404).end(); return; }
      response.writeHead(200, { 'Content-Type': kinds[path.extname(file)] || 'application/octet-stream',
        'Content-Length': stat.size, 'Cache-Control': 'no-cache' });
      fs.createReadStream(file).pipe(response);
    });
  });
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => {
    const sockets = new Set();
    server.on('connection', (socket) => { sockets.add(socket); socket.on('close', () => sockets.delete(socket)); });
    resolve({
      url: `http://127.0.0.1:${server.address().port}/`,
      port: server.address().port,
      close: () => new Promise((done) => { sockets.forEach((s) => s.destroy()); server.close(() => done()); }),
    });
  }));
}

export const chromiumPath = process.env.FZ_CHROMIUM || '/usr/bin/chromium';

export function launchBrowser(userDataDir) {
  return puppeteer.launch({
    executablePath: chromiumPath,
    headless: true,
    userDataDir,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio',
      '--autoplay-policy=user-gesture-required', '--disable-background-timer-throttling',
      '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows'],
  });
}

export const phone = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
export const desktopWindow = { width: 1280, height: 800, deviceScaleFactor: 1, isMobile: false, hasTouch: false };

// A page whose console lines are kept; errors (console or uncaught) are
// collected in `errors`.
export async function openPage(browser, viewport) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const watched = { lines: [], errors: [], waiters: [] };
  page.on('console', (message) => {
    const text = message.text();
    if (message.type() === 'error') watched.errors.push(text);
    watched.lines.push(text);
    watched.waiters = watched.waiters.filter((w) => !(w.test(text) && (w.resolve(text), true)));
  });
  page.on('pageerror', (error) => watched.errors.push(String(error)));
  page.on('requestfailed', (request) => {
    const reason = request.failure() ? request.failure().errorText : '';
    if (reason !== 'net::ERR_ABORTED') watched.errors.push(`request failed: ${request.url()} ${reason}`);
  });
  page.watched = watched;
  // The next console line matching `pattern` (one already seen counts).
  page.waitForLine = (pattern, timeout = 60000) => {
    const seen = watched.lines.find((line) => pattern.test(line));
    if (seen) return Promise.resolve(seen);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no console line ${pattern} within ${timeout} ms; last: ${watched.lines.slice(-5).join(' | ')}`)), timeout);
      watched.waiters.push({ test: (t) => pattern.test(t), resolve: (t) => { clearTimeout(timer); resolve(t); } });
    });
  };
  return page;
}

// Frames drawn so far by the game.
export const framesDrawn = (page) => page.evaluate(() => (window.Module && Module.fzFrames || []).filter((f) => f[2]).length);

// Waits until the game has drawn `count` more frames than now, then until
// it stops drawing (an idle screen draws nothing).
export async function waitForDrawing(page, timeout = 30000) {
  await page.waitForFunction(() => window.Module && Module.fzFirstFrameAt > 0, { timeout });
}

export async function waitForIdle(page, quietFrames = 20, timeout = 30000) {
  await page.waitForFunction((quiet) => {
    const frames = (window.Module && Module.fzFrames) || [];
    if (frames.length < quiet || !Module.fzFirstFrameAt) return false;
    return frames.slice(-quiet).every((f) => !f[2]);
  }, { timeout, polling: 'raf' }, quietFrames);
}
