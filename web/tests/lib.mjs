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

// Serves `root`, and the files of `extra` (name -> full path) beside it,
// as a plain static server does: revalidation by modification time, no
// compression. `bytesSent` counts what went over the wire.
export function startServer(root = siteDir, extra = {}, port = 0) {
  let bytesSent = 0;
  const server = http.createServer((request, response) => {
    const write = response.write.bind(response), end = response.end.bind(response);
    response.write = (chunk, ...rest) => { if (chunk) bytesSent += chunk.length; return write(chunk, ...rest); };
    response.end = (chunk, ...rest) => { if (chunk && typeof chunk !== 'function') bytesSent += chunk.length; return end(chunk, ...rest); };
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = extra[name] || path.join(root, path.normalize(name));
    if (!extra[name] && !file.startsWith(root)) { response.writeHead(403).end(); return; }
    fs.stat(file, (error, stat) => {
      if (error || !stat.isFile()) { response.writeHead(404).end(); return; }
      const modified = new Date(Math.floor(stat.mtimeMs / 1000) * 1000);
      const since = Date.parse(request.headers['if-modified-since'] || '');
      if (since && since >= modified.getTime()) { response.writeHead(304).end(); return; }
      response.writeHead(200, { 'Content-Type': kinds[path.extname(file)] || 'application/octet-stream',
        'Content-Length': stat.size, 'Cache-Control': 'no-cache', 'Last-Modified': modified.toUTCString() });
      if (request.method === 'HEAD') { response.end(); return; }
      fs.createReadStream(file).pipe(response);
    });
  });
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => {
    const sockets = new Set();
    server.on('connection', (socket) => { sockets.add(socket); socket.on('close', () => sockets.delete(socket)); });
    resolve({
      url: `http://127.0.0.1:${server.address().port}/`,
      port: server.address().port,
      bytesSent: () => bytesSent,
      resetBytes: () => { bytesSent = 0; },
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

// Waits for the game's first drawn frame.
export async function waitForDrawing(page, timeout = 30000) {
  await page.waitForFunction(() => window.Module && Module.fzFirstFrameAt > 0, { timeout });
}

// Waits until the page has run `count` more animation frames (game time
// goes on in fixed steps, so this is game time, not a guess at wall time).
export async function waitFrames(page, count, timeout = 30000) {
  const now = await page.evaluate(() => Module.fzFrameCount);
  await page.waitForFunction((target) => Module.fzFrameCount >= target, { timeout, polling: 'raf' }, now + count);
}

// Waits until `quiet` frames in a row drew nothing (an idle screen).
export async function waitForIdle(page, quiet = 20, timeout = 30000) {
  await page.waitForFunction((quiet) => {
    const frames = (window.Module && Module.fzFrames) || [];
    return Module.fzFirstFrameAt > 0 && frames.length >= quiet && frames.slice(-quiet).every((f) => !f[2]);
  }, { timeout, polling: 'raf' }, quiet);
}

// Compares two PNG files in the browser's own decoder: the share of pixels
// whose largest channel difference exceeds `threshold`, the mean difference,
// how much redder than green each is on average (`redness`), optionally
// within `area` only, and a side-by-side picture (a | b | difference x4).
export async function comparePictures(browser, fileA, fileB, { threshold = 48, sideBySide = '', area = null } = {}) {
  const page = await browser.newPage();
  const toUrl = (file) => 'data:image/png;base64,' + fs.readFileSync(file).toString('base64');
  const result = await page.evaluate(async (a, b, threshold, wantPicture, area) => {
    const load = (src) => new Promise((resolve, reject) => {
      const image = new Image(); image.onload = () => resolve(image); image.onerror = reject; image.src = src;
    });
    const [first, second] = [await load(a), await load(b)];
    if (first.width !== second.width || first.height !== second.height)
      return { sizes: [first.width, first.height, second.width, second.height] };
    const w = first.width, h = first.height;
    const canvas = document.createElement('canvas'); canvas.width = 3 * w; canvas.height = h;
    const g = canvas.getContext('2d', { willReadFrequently: true });
    g.drawImage(first, 0, 0); g.drawImage(second, w, 0);
    const pa = g.getImageData(0, 0, w, h), pb = g.getImageData(w, 0, w, h), pd = g.createImageData(w, h);
    let over = 0, total = 0, counted = 0;
    const red = [0, 0];
    for (let i = 0; i < pa.data.length; i += 4) {
      const x = (i / 4) % w, y = Math.floor(i / 4 / w);
      if (area && (x < area.x || y < area.y || x >= area.x + area.width || y >= area.y + area.height)) continue;
      counted++;
      red[0] += pa.data[i] - pa.data[i + 1]; red[1] += pb.data[i] - pb.data[i + 1];
      const d = Math.max(Math.abs(pa.data[i] - pb.data[i]), Math.abs(pa.data[i + 1] - pb.data[i + 1]),
        Math.abs(pa.data[i + 2] - pb.data[i + 2]));
      total += d; if (d > threshold) over++;
      pd.data[i] = pd.data[i + 1] = pd.data[i + 2] = Math.min(255, 4 * d); pd.data[i + 3] = 255;
    }
    g.putImageData(pd, 2 * w, 0);
    return { over: over / counted, mean: total / counted, redness: [red[0] / counted, red[1] / counted],
      picture: wantPicture ? canvas.toDataURL('image/png') : '' };
  }, toUrl(fileA), toUrl(fileB), threshold, !!sideBySide, area);
  await page.close();
  if (sideBySide && result.picture) fs.writeFileSync(sideBySide, Buffer.from(result.picture.split(',')[1], 'base64'));
  delete result.picture;
  return result;
}
