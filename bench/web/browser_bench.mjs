// The browser build measured in Debian's headless chromium, beside the
// desktop build's frame benchmarks run in the same go:
//   - bytes sent by the server on a first load and on a cached reload;
//   - time from navigation to the first drawn frame, first and cached load;
//   - main-thread time per frame at the phone viewport (412 x 915 at 2.625)
//     while a finger aims (moving every frame), and while shots burst and
//     drop (the frames after each shot of a bot's winning play);
//   - the desktop's BM_PlayAiming / BM_PlayBurstAndDrop (software renderer).
// Frame time is taken two ways: inside the game's animation-frame callback
// (the steps and the WebGL calls), and the page's whole main-thread task
// time per frame from the browser's own counters.
// Not run by CI: it measures a shared machine. Figures are medians of
// REPEATS runs (default 3).
//   node bench/web/browser_bench.mjs [REPEATS]      (after scripts/test-web)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
  repoRoot, startServer, launchBrowser, openPage, phone, waitForDrawing, waitFrames,
} from '../../web/tests/lib.mjs';

const repeats = Number(process.argv[2] || 3);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'fz-web-bench-'));
const bin = path.join(repoRoot, 'build/bin');
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor((sorted.length - 1) / 2)] : NaN;
};
const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))] : NaN;
};
let profiles = 0;
const freshProfile = () => {
  const folder = path.join(work, `profile-${++profiles}`);
  fs.mkdirSync(folder);
  return folder;
};

async function taskSeconds(client) {
  const { metrics } = await client.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'TaskDuration').value;
}

// Frames the game drew since frame `from`, as [callback ms] each.
const drawnSince = (page, from) => page.evaluate((from) => {
  const skip = Module.fzFrameCount - Module.fzFrames.length;
  return Module.fzFrames.slice(Math.max(0, from - skip)).filter((f) => f[2]).map((f) => f[0]);
}, from);

async function loads(server) {
  const browser = await launchBrowser(freshProfile());
  try {
    const page = await openPage(browser, phone);
    server.resetBytes();
    await page.goto(server.url);
    await waitForDrawing(page);
    const firstFrame = await page.evaluate(() => Module.fzFirstFrameAt);
    // The offline copy is complete once the service worker is active.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => !!navigator.serviceWorker.controller);
    const firstBytes = server.bytesSent();
    server.resetBytes();
    await page.reload();
    await waitForDrawing(page);
    return { firstBytes, cachedBytes: server.bytesSent(), firstFrame, cachedFirstFrame: await page.evaluate(() => Module.fzFirstFrameAt) };
  } finally {
    await browser.close();
  }
}

// The desktop benchmark's board: 99 full rows, a chain of one colour down
// column 5 and along the top holding the rest; scrambled by the tool.
function fullBoardLevel() {
  const rows = [];
  for (let row = 0; row < 99; row++) {
    const codes = [];
    for (let col = 0; col < 11; col++) codes.push(row === 0 || col === 5 ? 1 : 2 + ((row * 2 + col) % 6));
    rows.push(codes.join(','));
  }
  const source = path.join(work, 'full-board.json');
  fs.writeFileSync(source, JSON.stringify({ s: 50, e: rows.join('\n') }));
  const scrambled = path.join(work, 'full-board.b');
  execFileSync(path.join(bin, 'fizzlepop-tool'), ['level', 'encode', source, '-o', scrambled], { stdio: 'ignore' });
  return fs.readFileSync(scrambled);
}

// Aiming on level 3 (no tip covers it) made the full board: the player's own
// copy of a level, in the save folder, is what the game plays.
async function aiming(server, board) {
  const browser = await launchBrowser(freshProfile());
  try {
    const setup = await openPage(browser, phone);
    await setup.goto(server.url);
    await waitForDrawing(setup);
    await setup.evaluate(async (bytes) => {
      FS.mkdirTree('/save/levelsout');
      FS.writeFile('/save/levelsout/3.b', new Uint8Array(bytes));
      Module.fzSyncSaves();
    }, [...board]);
    await setup.waitForFunction(() => Module.fzSaveSyncs > 0 && !Module.fzSavesPending());
    await setup.close();
    const page = await openPage(browser, phone);
    const client = await page.createCDPSession();
    await client.send('Performance.enable');
    await page.goto(server.url + '?level=3');
    await waitForDrawing(page);
    await waitFrames(page, 30);
    await page.touchscreen.tap(206, 400);  // hurries the opening scroll down the long board
    await waitFrames(page, 240);
    // The finger is moved by the page itself, once an animation frame, so
    // that the harness adds no work of its own to the frames measured.
    const frames = 240;
    const from = await page.evaluate(() => Module.fzFrameCount);
    const tasks = await taskSeconds(client);
    await page.evaluate((frames) => new Promise((done) => {
      const canvas = Module.canvas;
      const touch = (type, x) => canvas.dispatchEvent(new PointerEvent(type, {
        pointerId: 7, pointerType: 'touch', isPrimary: true, clientX: x, clientY: 400, bubbles: true, cancelable: true }));
      touch('pointerdown', 150);
      // The game's handling of each move (the aiming path is traced then),
      // timed apart; the export is looked up afresh on every call.
      const handler = Module._fz_web_touch;
      Module.fzTouchTime = 0;
      Module._fz_web_touch = (...args) => {
        const start = performance.now();
        handler(...args);
        Module.fzTouchTime += performance.now() - start;
      };
      let frame = 0;
      const move = () => {
        if (frame++ === frames) { Module._fz_web_touch = handler; done(); return; }
        touch('pointermove', 206 + 150 * Math.sin(frame * 0.05));
        requestAnimationFrame(move);
      };
      requestAnimationFrame(move);
    }), frames);
    const spent = await taskSeconds(client) - tasks;
    const ran = await page.evaluate((from) => Module.fzFrameCount - from, from);
    const drawn = await drawnSince(page, from);
    const touchTime = await page.evaluate((frames) => Module.fzTouchTime / frames, frames);
    if (process.env.FZ_BENCH_PICTURES) await page.screenshot({ path: path.join(process.env.FZ_BENCH_PICTURES, 'aiming.png') });
    return { callback: median(drawn), callbackP95: percentile(drawn, 0.95), task: (1000 * spent) / ran, touch: touchTime, drawn: drawn.length, ran };
  } finally {
    await browser.close();
  }
}

// A bot's winning play of level `level`, replayed in real time on the shape
// it was recorded on (360 x 640) at the phone's density: the frames of the
// two seconds after each shot hold the flight, the burst and the drop.
async function bursts(level) {
  const folder = path.join(work, `record-${level}`);
  execFileSync(path.join(bin, 'fizzlepop-tool'), ['level', 'play', String(level), '--record', folder], { stdio: 'ignore' });
  const script = path.join(folder, fs.readdirSync(folder).find((name) => name.endsWith('.txt')));
  const shots = fs.readFileSync(script, 'utf8').split('\n').map((line) => line.trim().split(/\s+/))
    .filter((f) => f[1] === 'up').map((f) => Number(f[0]));
  const server = await startServer(undefined, { 'play.txt': script });
  const browser = await launchBrowser(freshProfile());
  try {
    const page = await openPage(browser, { ...phone, width: 360, height: 640 });
    const client = await page.createCDPSession();
    await client.send('Performance.enable');
    await page.goto(server.url + '?input=play.txt');
    await waitForDrawing(page);
    const tasks = await taskSeconds(client);
    await page.waitForLine(/^level \d+/, 180000);
    const spent = await taskSeconds(client) - tasks;
    const frames = await page.evaluate(() => Module.fzFrames.slice());
    const after = frames.filter((f, index) => f[2] && shots.some((s) => index + 1 >= s && index + 1 < s + 120)).map((f) => f[0]);
    return { callback: median(after), callbackP95: percentile(after, 0.95), task: (1000 * spent) / frames.length, drawn: after.length };
  } finally {
    await browser.close();
    await server.close();
  }
}

function desktopFrames() {
  const out = path.join(work, 'desktop.json');
  execFileSync(path.join(bin, 'fizzlepop_bench'), ['--benchmark_filter=BM_PlayAiming|BM_PlayBurstAndDrop',
    '--benchmark_repetitions=3', '--benchmark_report_aggregates_only=true', `--benchmark_out=${out}`, '--benchmark_out_format=json'],
  { stdio: 'ignore', env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy', SDL_RENDER_DRIVER: 'software', SDL_FRAMEBUFFER_ACCELERATION: '0' } });
  return JSON.parse(fs.readFileSync(out, 'utf8')).benchmarks.filter((b) => b.aggregate_name === 'median')
    .map((b) => [b.run_name, b.per_frame !== undefined ? b.per_frame * 1000 : NaN]);
}

const server = await startServer();
const board = fullBoardLevel();
const runs = { loads: [], aiming: [], bursts: [] };
for (let i = 0; i < repeats; i++) {
  runs.loads.push(await loads(server));
  runs.aiming.push(await aiming(server, board));
  runs.bursts.push(await bursts(1));
}
await server.close();
const desktop = desktopFrames();
const pick = (list, key) => median(list.map((run) => run[key]));
const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;
console.log(`browser (Debian chromium, SwiftShader WebGL), medians of ${repeats}:`);
console.log(`  first load: ${kb(pick(runs.loads, 'firstBytes'))} sent, first frame after ${pick(runs.loads, 'firstFrame').toFixed(0)} ms`);
console.log(`  cached reload: ${kb(pick(runs.loads, 'cachedBytes'))} sent, first frame after ${pick(runs.loads, 'cachedFirstFrame').toFixed(0)} ms`);
for (const [name, list] of [['aiming (full 99-row board, phone 412x915@2.625)', runs.aiming], ['after shots (level 1, 360x640@2.625)', runs.bursts]]) {
  console.log(`  ${name}: game callback ${pick(list, 'callback').toFixed(2)} ms/frame (p95 ${pick(list, 'callbackP95').toFixed(2)}), ` +
    `main-thread tasks ${pick(list, 'task').toFixed(2)} ms/frame` +
    (list[0].touch !== undefined ? `, of which the moves' handling ${pick(list, 'touch').toFixed(2)} ms/frame` : ''));
}
console.log('desktop software renderer (fizzlepop_bench, full 99-row board, median of 3):');
for (const [name, ms] of desktop) console.log(`  ${name}: ${ms.toFixed(2)} ms/frame`);
fs.rmSync(work, { recursive: true, force: true });
