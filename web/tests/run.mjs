// The browser tests of the web build: Debian's chromium, headless, against
// a local static server of build-web/site. Needs the native build in build/
// (the desktop program and the tool make the references). Synchronises on
// console lines and page state, never on sleeps.
//   node tests/run.mjs [NAME-PART]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
  repoRoot, startServer, launchBrowser, openPage, phone, waitForDrawing, waitFrames, waitForIdle, comparePictures,
} from './lib.mjs';

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'fz-web-tests-'));
const bin = path.join(repoRoot, 'build/bin');
const headlessSdl = {
  ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy', SDL_RENDER_DRIVER: 'software',
  SDL_FRAMEBUFFER_ACCELERATION: '0',
};
let folders = 0;
const freshFolder = (name) => {
  const folder = path.join(work, `${name}-${++folders}`);
  fs.mkdirSync(folder, { recursive: true });
  return folder;
};
const desktop = (args) => execFileSync(path.join(bin, 'fizzlepop'), args,
  { env: headlessSdl, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
const summaryLine = /^(level \d+ \w+.*|no level played)$/;

function check(condition, message) {
  if (!condition) throw new Error(message);
}

// A winning play of level `level` recorded by the bot of this tree (recorded
// plays depend on the random generator, so none is kept in the repository).
function recordPlay(level) {
  const folder = freshFolder(`record-${level}`);
  execFileSync(path.join(bin, 'fizzlepop-tool'), ['level', 'play', String(level), '--record', folder], { stdio: 'ignore' });
  const script = fs.readdirSync(folder).find((name) => name.endsWith('.txt'));
  check(script, `the bot recorded no play of level ${level}`);
  return path.join(folder, script);
}

// One browser with its own profile for each test; errors in its console fail it.
async function withBrowser(run) {
  const browser = await launchBrowser(freshFolder('profile'));
  const pages = [];
  try {
    await run(browser, async (target, viewport) => {
      const page = await openPage(target, viewport);
      pages.push(page);
      return page;
    });
    const errors = pages.flatMap((page) => page.watched.errors);
    check(errors.length === 0, `console errors: ${errors.join(' | ')}`);
  } finally {
    await browser.close();
  }
}

const framesOf = (page) => page.evaluate(() => Module.fzFrameCount);
const savesSettled = (page) => page.waitForFunction(() => Module.fzSaveSyncs > 0 && !Module.fzSavesPending(), { polling: 100 });

// Recorded plays replay on the screen shape they were recorded on (the
// desktop's default window): a taller screen lays the play scene out taller.
const recordedScreen = { width: 360, height: 640, deviceScaleFactor: 1 };

// Where things are on the 412 x 915 phone screen, in CSS pixels.
const spots = {
  start: [205, 425], season: [205, 432], level1: [80, 224], level2: [166, 224], play: [205, 683],
  closeGoal: [337, 370], aimFrom: [150, 400], aimTo: [160, 380], level3: [251, 224], buyDoubleCoins: [297, 571],
};
// The shop's coin counter in screenshot pixels. (A booster is bought for
// one visit of the shop: a new visit offers it again, so only the coins
// spent tell that the purchase was kept.)
const shopAreas = {
  coins: { x: 150 * 2.625, y: 180 * 2.625, width: 100 * 2.625, height: 35 * 2.625 },
};
// The level 2 button on the level screen, in screenshot pixels.
const level2Button = { x: 166 * 2.625 - 60, y: 224 * 2.625 - 60, width: 120, height: 120 };

// The title, settled enough to take touches.
async function openTitle(page, url) {
  await page.goto(url);
  await waitForDrawing(page);
  await waitFrames(page, 30);
}

async function tap(page, spot, frames = 60) {
  await page.touchscreen.tap(...spots[spot]);
  await waitFrames(page, frames);
}

async function shot(page, name) {
  const file = path.join(work, `${name}.png`);
  await page.screenshot({ path: file });
  return file;
}

const tests = {
  async 'the title and the shop match the desktop software renderer'(server) {
    // Taps in design points (origin bottom left) on a 412 x 915 screen:
    // Start, the first season, level 1; the shop is all labels.
    const toShop = 'frames 240\n30 down 358.3 856.3\n31 up 358.3 856.3\n90 down 358.3 844.0\n91 up 358.3 844.0\n' +
      '150 down 140.0 1103.0\n151 up 140.0 1103.0\n';
    const scriptFile = path.join(work, 'to-shop.txt');
    fs.writeFileSync(scriptFile, toShop);
    const scripted = await startServer(undefined, { 'to-shop.txt': scriptFile });
    try {
      await withBrowser(async (browser, open) => {
        for (const [name, query, args] of [['title', '?frames=30', ['--frames', '30']],
          ['shop', '?input=to-shop.txt', ['--input', scriptFile]]]) {
          const reference = path.join(work, `${name}-desktop.png`);
          desktop(['--data-dir', freshFolder('desktop'), '--size', '412x915', '--screenshot', reference, ...args]);
          const page = await open(browser, { width: 412, height: 915, deviceScaleFactor: 1 });
          await page.goto(scripted.url + query);
          await page.waitForLine(summaryLine);
          const mine = await shot(page, `${name}-web`);
          const diff = await comparePictures(browser, reference, mine, { sideBySide: path.join(work, `${name}-compare.png`) });
          check(!diff.sizes, `${name}: sizes differ: ${diff.sizes}`);
          // Filtering differs at edges; layout, pictures and text must agree.
          check(diff.over < 0.04 && diff.mean < 6, `the ${name} differs from the desktop's: ${JSON.stringify(diff)}`);
          await page.close();
        }
      });
    } finally {
      await scripted.close();
    }
  },

  async 'a phone goes from the title to play by touch, and aiming shows the dots'(server) {
    await withBrowser(async (browser, open) => {
      const page = await open(browser, phone);
      await openTitle(page, server.url);
      let before = await shot(page, 'phone-title');
      for (const spot of ['start', 'season', 'level1', 'play', 'closeGoal']) {
        await tap(page, spot, spot === 'play' ? 120 : 60);
        const after = await shot(page, `phone-after-${spot}`);
        const diff = await comparePictures(browser, before, after);
        check(diff.over > 0.02, `tapping ${spot} changed nothing on screen`);
        if (spot === 'season') {
          const levels = await comparePictures(browser, after, after, { area: level2Button });
          check(levels.redness[0] < 12, `level 2 is open on a new game (${levels.redness[0]})`);
        }
        before = after;
        if (spot === 'start') {
          // The first touch unlocked sound: the game's three kinds of sound file decode.
          const seconds = await page.evaluate(() => Promise.all(
            ['menu_click.wav', 'shoot.ogg', 'fire.mp3'].map((name) => Module.fzAudio.load('/res/audio/' + name)))
            .then((buffers) => buffers.map((buffer) => buffer && buffer.duration)));
          check(seconds.every((s) => s > 0.01), `sounds do not decode after the first touch: ${seconds}`);
        }
      }
      // A still screen draws nothing (and so costs the GPU nothing).
      await waitForIdle(page, 30).catch(() => { throw new Error('the play scene keeps drawing while nothing moves'); });
      await page.touchscreen.touchStart(...spots.aimFrom);
      await waitFrames(page, 5);
      await page.touchscreen.touchMove(...spots.aimTo);
      await waitFrames(page, 10);
      const aiming = await shot(page, 'phone-aiming');
      // The dots run between the board and the cannon.
      const path_ = { x: 0, y: 330 * 2.625, width: 412 * 2.625, height: 240 * 2.625 };
      const dots = await comparePictures(browser, before, aiming, { area: path_ });
      check(dots.over > 0.003, `no aiming dots: ${JSON.stringify(dots)}`);
      await page.touchscreen.touchEnd();
      // Once the shot and what it set off have settled, the dots are gone.
      await waitFrames(page, 30);
      await waitForIdle(page, 30);
      const fired = await comparePictures(browser, before, await shot(page, 'phone-fired'), { area: path_ });
      check(fired.over < dots.over / 2, `the dots stay after the shot: ${JSON.stringify(fired)}`);
    });
  },

  async 'recorded plays end with the desktop summary line'(server) {
    const levels = [1, 60, 110, 170];
    const scripts = Object.fromEntries(levels.map((level) => [`play-${level}.txt`, recordPlay(level)]));
    const expected = Object.fromEntries(Object.entries(scripts).map(([name, script]) =>
      [name, desktop(['--data-dir', freshFolder('desktop'), '--input', script]).trim().split('\n').pop()]));
    const replays = await startServer(undefined, scripts);
    try {
      await withBrowser(async (browser, open) => {
        for (const name of Object.keys(scripts)) {
          const context = await browser.createBrowserContext();  // saves of its own
          const page = await open(context, recordedScreen);
          await page.goto(`${replays.url}?input=${name}&steps=16`);
          const line = await page.waitForLine(summaryLine, 120000);
          check(line === expected[name], `${name}: the browser says "${line}", the desktop "${expected[name]}"`);
          check(/ won /.test(line), `${name}: the bot's play does not win: ${line}`);
          await context.close();
        }
      });
    } finally {
      await replays.close();
    }
  },

  async 'a won level stays won after a reload, and the page plays offline'(server) {
    const win = recordPlay(1);
    const replays = await startServer(undefined, { 'win.txt': win });
    await withBrowser(async (browser, open) => {
      const page = await open(browser, recordedScreen);
      await page.goto(`${replays.url}?input=win.txt&steps=16`);
      check(/ won /.test(await page.waitForLine(summaryLine, 120000)), 'the replay does not win');
      await savesSettled(page);
      await page.close();

      const again = await open(browser, phone);
      await openTitle(again, replays.url);
      await tap(again, 'start');
      await tap(again, 'season');
      const levels = await shot(again, 'reload-levels');
      const open2 = await comparePictures(browser, levels, levels, { area: level2Button });
      check(open2.redness[0] > 25, `level 2 is still locked after the reload (${open2.redness[0]})`);

      // The service worker has the whole build: with the server gone, it still plays.
      await again.evaluate(() => navigator.serviceWorker.ready);
      await again.waitForFunction(() => !!navigator.serviceWorker.controller);
      await replays.close();
      await again.reload();
      await waitForDrawing(again);
      await waitFrames(again, 30);
      await tap(again, 'start');
      const offline = await shot(again, 'offline-seasons');
      const diff = await comparePictures(browser, levels, offline);
      check(diff.mean > 0, 'offline page did not draw');
      // A fetch the offline page could not make is no error of the game.
      again.watched.errors = again.watched.errors.filter((e) => !/request failed/.test(e));
    });
  },

  async 'a purchase survives closing the page at once'(server) {
    const replays = await startServer(undefined, { 'win1.txt': recordPlay(1), 'win2.txt': recordPlay(2) });
    try {
      await withBrowser(async (browser, open) => {
        // Two won levels bring the coins the cheapest booster costs.
        for (const name of ['win1.txt', 'win2.txt']) {
          const page = await open(browser, recordedScreen);
          await page.goto(`${replays.url}?input=${name}&steps=16`);
          check(/ won /.test(await page.waitForLine(summaryLine, 120000)), `${name} does not win`);
          await savesSettled(page);
          await page.close();
        }
        const shopOfLevel3 = async (page) => {
          await openTitle(page, replays.url);
          for (const spot of ['start', 'season', 'level3']) await tap(page, spot);
        };
        const page = await open(browser, phone);
        await shopOfLevel3(page);
        const before = await shot(page, 'shop-before');
        await page.touchscreen.tap(...spots.buyDoubleCoins);
        await waitFrames(page, 20);
        const bought = await shot(page, 'shop-bought');
        const paid = await comparePictures(browser, before, bought, { area: shopAreas.coins });
        check(paid.over > 0.01, `the coin counter did not change on buying: ${JSON.stringify(paid)}`);
        await savesSettled(page);
        await page.close();

        const again = await open(browser, phone);
        await shopOfLevel3(again);
        const reopened = await shot(again, 'shop-reopened');
        for (const [name, area] of Object.entries(shopAreas)) {
          const kept = await comparePictures(browser, bought, reopened, { area });
          check(kept.over < 0.01, `after reopening, the shop's ${name} is not as bought: ${JSON.stringify(kept)}`);
        }
      });
    } finally {
      await replays.close();
    }
  },

  async 'a second tab says the game is open elsewhere'(server) {
    await withBrowser(async (browser, open) => {
      const first = await open(browser, phone);
      await first.goto(server.url);
      await waitForDrawing(first);
      const second = await open(browser, phone);
      await second.goto(server.url);
      await second.waitForLine(/open in another tab/);
      check(await second.evaluate(() => !Module.fzFirstFrameAt), 'the second tab plays too');
      check(await framesOf(first) > 0, 'the first tab stopped');
    });
  },
};

const only = process.argv[2] || '';
const server = await startServer();
let failed = 0;
for (const [name, run] of Object.entries(tests)) {
  if (only && !name.includes(only)) continue;
  const started = Date.now();
  try {
    await run(server);
    console.log(`ok    ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (error) {
    failed++;
    console.log(`FAIL  ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)\n      ${error.stack || error}`);
  }
}
await server.close();
console.log(failed ? `${failed} browser test(s) failed; pictures in ${work}` : 'all browser tests passed');
if (!failed && !process.env.FZ_KEEP) fs.rmSync(work, { recursive: true, force: true });
process.exit(failed ? 1 : 0);
