// Screenshots of the web build: node shot.mjs OUT_PREFIX [phone|desktop] [query]
import { startServer, launchBrowser, openPage, phone, desktopWindow, waitForDrawing, waitForIdle } from './lib.mjs';
import os from 'node:os';
import fs from 'node:fs';
import path from 'node:path';
const [out, kind = 'phone', query = ''] = process.argv.slice(2);
const server = await startServer();
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'fz-shot-'));
const browser = await launchBrowser(profile);
const page = await openPage(browser, kind === 'phone' ? phone : desktopWindow);
await page.goto(server.url + query);
await waitForDrawing(page);
await waitForIdle(page).catch(() => {});
await page.screenshot({ path: `${out}.png` });
console.log(page.watched.lines.join('\n'));
console.log('errors:', page.watched.errors);
await browser.close();
await server.close();
fs.rmSync(profile, { recursive: true, force: true });
