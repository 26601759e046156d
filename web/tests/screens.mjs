// Screenshots of the web build for looking at: the title, seasons, levels,
// shop, play with the goal pop-up, aiming and the pause menu, at the phone
// viewport and in a desktop browser window.   node tests/screens.mjs OUT_DIR
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { startServer, launchBrowser, openPage, phone, desktopWindow, waitForDrawing, waitFrames } from './lib.mjs';

const out = process.argv[2] || fs.mkdtempSync(path.join(os.tmpdir(), 'fz-screens-'));
fs.mkdirSync(out, { recursive: true });
const server = await startServer();
for (const [kind, viewport] of [['phone', phone], ['desktop', desktopWindow]]) {
  const browser = await launchBrowser(fs.mkdtempSync(path.join(os.tmpdir(), 'fz-screens-profile-')));
  const page = await openPage(browser, viewport);
  await page.goto(server.url);
  await waitForDrawing(page);
  await waitFrames(page, 30);
  // Where the buttons are: the phone's in CSS pixels, and the same ones in
  // the 1280 x 800 window, where the design's 720 x 1280 fit its height.
  const spotsFor = {
    phone: { start: [205, 425], season: [205, 432], level1: [80, 224], play: [205, 683], closeGoal: [337, 370], aim: [150, 400] },
    desktop: { start: [640, 370], season: [640, 378], level1: [503, 211], play: [640, 645], closeGoal: [783, 304], aim: [579, 337] },
  }[kind];
  const at = (name) => spotsFor[name];
  const steps = [['title', null], ['seasons', 'start'], ['levels', 'season'], ['shop', 'level1'],
    ['goal', 'play'], ['play', 'closeGoal']];
  for (const [name, spot] of steps) {
    if (spot) {
      const [x, y] = at(spot);
      if (viewport.hasTouch) await page.touchscreen.tap(x, y); else await page.mouse.click(x, y);
      await waitFrames(page, name === 'goal' ? 120 : 60);
    }
    await page.screenshot({ path: path.join(out, `${kind}-${name}.png`) });
  }
  const [ax, ay] = at('aim');
  await page.mouse.move(ax, ay); await page.mouse.down(); await waitFrames(page, 10);
  await page.screenshot({ path: path.join(out, `${kind}-aiming.png`) });
  await page.mouse.up(); await waitFrames(page, 20);
  await page.screenshot({ path: path.join(out, `${kind}-shot.png`) });
  console.log(kind, page.watched.errors.length ? page.watched.errors : 'no errors');
  await browser.close();
}
await server.close();
console.log('screenshots in', out);
