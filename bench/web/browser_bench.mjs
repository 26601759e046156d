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

async function aiming(server) {
  const browser = await launchBrowser(freshProfile());
  try {
    const page = await openPage(browser, phone);
    const client = await page.createCDPSession();
    await client.send('Performance.enable');
    await page.goto(server.url + '?level=1');
    await waitForDrawing(page);
    await waitFrames(page, 90);
    await page.touchscreen.tap(337, 370);  // the level's goal pop-up
    await waitFrames(page, 60);
    await page.touchscreen.touchStart(150, 400);
    await waitFrames(page, 10);
    const from = await page.evaluate(() => Module.fzFrameCount);
    const tasks = await taskSeconds(client);
    const frames = 240;
    for (let i = 0; i < frames; i++) {
      await page.touchscreen.touchMove(206 + 150 * Math.sin(i * 0.05), 400);
      await waitFrames(page, 1);
    }
    const spent = await taskSeconds(client) - tasks;
    const ran = await page.evaluate((from) => Module.fzFrameCount - from, from);
    const drawn = await drawnSince(page, from);
    await page.touchscreen.touchEnd();
    return { callback: median(drawn), callbackP95: percentile(drawn, 0.95), task: (1000 * spent) / ran, drawn: drawn.length, ran };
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
const runs = { loads: [], aiming: [], bursts: [] };
for (let i = 0; i < repeats; i++) {
  runs.loads.push(await loads(server));
  runs.aiming.push(await aiming(server));
  runs.bursts.push(await bursts(1));
}
await server.close();
const desktop = desktopFrames();
const pick = (list, key) => median(list.map((run) => run[key]));
const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;
console.log(`browser (Debian chromium, SwiftShader WebGL), medians of ${repeats}:`);
console.log(`  first load: ${kb(pick(runs.loads, 'firstBytes'))} sent, first frame after ${pick(runs.loads, 'firstFrame').toFixed(0)} ms`);
console.log(`  cached reload: ${kb(pick(runs.loads, 'cachedBytes'))} sent, first frame after ${pick(runs.loads, 'cachedFirstFrame').toFixed(0)} ms`);
for (const [name, list] of [['aiming (level 1, phone 412x915@2.625)', runs.aiming], ['after shots (level 1, 360x640@2.625)', runs.bursts]]) {
  console.log(`  ${name}: game callback ${pick(list, 'callback').toFixed(2)} ms/frame (p95 ${pick(list, 'callbackP95').toFixed(2)}), ` +
    `main-thread tasks ${pick(list, 'task').toFixed(2)} ms/frame`);
}
console.log('desktop software renderer (fizzlepop_bench, full 99-row board, median of 3):');
for (const [name, ms] of desktop) console.log(`  ${name}: ${ms.toFixed(2)} ms/frame`);
fs.rmSync(work, { recursive: true, force: true });
