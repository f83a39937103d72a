// What the browser test and the web figures share: the server, Debian's Chromium driven by
// playwright-core, and the game read and played through the hd_web_* calls of the page.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const SOURCE = process.env.HOPDASH_SOURCE_DIR || path.resolve(here, '../../..');
export const WEB_DIR = process.env.HOPDASH_WEB_DIR || path.join(SOURCE, 'build-web');
// The site package.py lays out: what serve.py serves and any static host could.
export const SITE = path.join(WEB_DIR, 'site');
export const SIM = process.env.HOPDASH_SIM || path.join(SOURCE, 'build/hopdash_sim');
export const CHROMIUM = process.env.HOPDASH_CHROMIUM || '/usr/bin/chromium';
export const DESIGN = { width: 960, height: 640 };

// Why the browser part cannot run here, or null. Each reason lies outside the game.
export async function missingPart() {
  if (!fs.existsSync(CHROMIUM)) return `no Chromium at ${CHROMIUM} (Debian's chromium package)`;
  if (!fs.existsSync(path.join(SITE, 'index.html'))) return `no web build in ${SITE} (./hopdash web --build)`;
  try {
    await import('playwright-core');
  } catch {
    return 'playwright-core is not installed (npm ci in host/web/test)';
  }
  return null;
}

// serve.py on a free port of the loopback, serving `dir`; resolves to {url, stop}.
export function serve(dir = SITE) {
  return new Promise((resolve, reject) => {
    // A group of its own: python3 may be a wrapper whose child is the server, and both must go.
    const server = spawn('python3', [path.join(SOURCE, 'host/web/serve.py'), dir, '--port', '0'],
      { stdio: ['ignore', 'pipe', 'inherit'], detached: true });
    let out = '';
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error(`serve.py ended (${code}) before it served`)));
    server.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/http:\/\/[^:]+:(\d+)\//);
      if (m) resolve({ url: `http://127.0.0.1:${m[1]}/`, pid: server.pid, stop: () => process.kill(-server.pid, 'SIGTERM') });
    });
  });
}

// No GPU here: WebGL runs on SwiftShader, which Chromium only offers when asked.
export const SWIFTSHADER = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'];
// Headless Chromium with these flags (SwiftShader's unless others are given).
export async function launch(flags = SWIFTSHADER) {
  const { chromium } = await import('playwright-core');
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: [...flags, '--no-sandbox'] });
}

// A page of the game in its own context (its own localStorage unless one is given), loaded to
// its first frame. page.problems gathers failed requests, page errors and console errors;
// onPage(page) is called before the page loads (to listen from its first line).
export async function openGame(browser, base, { query = '', context = null, viewport = DESIGN, onPage = null } = {}) {
  const ctx = context || (await browser.newContext({ viewport, hasTouch: true, deviceScaleFactor: 1 }));
  const page = await ctx.newPage();
  if (onPage) onPage(page);
  page.problems = [];
  page.on('response', (r) => { if (r.status() >= 400) page.problems.push(`${r.status()} ${r.url()}`); });
  page.on('requestfailed', (r) => page.problems.push(`failed ${r.url()}`));
  page.on('pageerror', (e) => page.problems.push(`page error ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'error') page.problems.push(`console ${m.text()}`); });
  await page.goto(base + query);
  await waitFirstFrame(page);
  return page;
}

export async function waitFirstFrame(page) {
  await page.waitForFunction(() => window.Module && Module.firstFrameMs !== undefined, null, { timeout: 60000 });
}

export const state = (page) => page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._hd_web_state())));
export const store = (page) => page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._hd_web_store())));
export const holdClock = (page, held = true) => page.evaluate((h) => Module._hd_web_hold_clock(h ? 1 : 0), held);
export const step = (page, frames = 1) => page.evaluate((n) => Module._hd_web_step(n), frames);

// Steps one frame at a time until the state passes `done`, at most `limit` frames.
export async function stepUntil(page, done, limit) {
  for (let i = 0; i <= limit; ++i) {
    const s = await state(page);
    if (done(s)) return s;
    await step(page);
  }
  throw new Error(`not reached in ${limit} frames: ${JSON.stringify(await state(page)).slice(0, 400)}`);
}

// A point of the game's design space (y up) as a point of the page. The canvas fills the page;
// the game shows its design screen whole in the middle, at one scale each way, and more of the
// design plane beside it (docs/wide-screens.md), so a point past 0..960 or 0..640 is on the page too.
export async function pagePoint(page, x, y) {
  const box = await page.locator('#canvas').boundingBox();
  const perUnit = Math.min(box.width / DESIGN.width, box.height / DESIGN.height);
  return {
    x: box.x + box.width / 2 + (x - DESIGN.width / 2) * perUnit,
    y: box.y + box.height / 2 - (y - DESIGN.height / 2) * perUnit,
  };
}

// Mean brightness (0-255) and number of distinct colours (at 4 bits a channel) of the canvas
// as the page shows it.
export async function pictureStats(page) {
  const png = await page.locator('#canvas').screenshot();
  return page.evaluate(async (b64) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const bmp = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const c = new OffscreenCanvas(bmp.width, bmp.height);
    const g = c.getContext('2d');
    g.drawImage(bmp, 0, 0);
    const px = g.getImageData(0, 0, bmp.width, bmp.height).data;
    let sum = 0;
    const colours = new Set();
    for (let i = 0; i < px.length; i += 4) {
      sum += (px[i] + px[i + 1] + px[i + 2]) / 3;
      colours.add(((px[i] >> 4) << 8) | ((px[i + 1] >> 4) << 4) | (px[i + 2] >> 4));
    }
    return { mean: sum / (px.length / 4), colours: colours.size };
  }, png.toString('base64'));
}

export function readReplay(file) {
  const text = fs.readFileSync(file, 'utf8');
  const field = (name) => (text.match(new RegExp(`^${name} (.*)$`, 'm')) || [])[1] || '';
  return { text, taps: field('taps').split(/\s+/).filter(Boolean).map(Number), frames: Number(field('frames')) };
}

// Home menu to level 1 as a player does it (mouse on play, a finger on level 1's block), with
// the clock held; resolves once level 1 is on show.
export async function homeToLevel1(page) {
  await stepUntil(page, (s) => 'home' in s, 120);
  const play = await pagePoint(page, 300, 176);
  await page.mouse.click(play.x, play.y);
  await stepUntil(page, (s) => 'select' in s && s.scene === 'SelectLevelScene', 120);
  await step(page, 30);
  const level1 = await pagePoint(page, 120, 460);
  await page.touchscreen.tap(level1.x, level1.y);
  return stepUntil(page, (s) => 'level' in s, 180);
}

// Follows a replay's taps (Space, as a player would press it) from the frame its scene
// appeared, which has already run.
export async function followReplay(page, replay, upToFrame = replay.frames) {
  let next = 0;
  while (next < replay.taps.length && replay.taps[next] < 1) ++next;  // frame 0 is past
  for (let f = 1; f < upToFrame; ++f) {
    for (; next < replay.taps.length && replay.taps[next] === f; ++next) await page.keyboard.press('Space');
    await step(page);
  }
}
