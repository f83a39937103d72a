// CPU and frame rate of every scene of the page, each beside the comparison page (a small canvas
// game: comparison.html) played at the same moment, in two --disable-gpu browsers of their own,
// swapped every round so that each side meets each browser. The machine's speed moves within
// minutes, so only same-run ratios mean anything: each row gives the median ratio and its spread.
// Views as a phone held sideways and a desktop window show the page, and the 960x640 bench view;
// then the phone view with the CPU throttled 4x and 6x, where the frame intervals count.
//   node scene_figures.mjs [ROUNDS] [SECONDS] [VIEWS] [SCENES] [THROTTLES]   (./hopdash web --bench runs it)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { CHROMIUM, SOURCE, readReplay } from './game.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const COMPARISON = fs.readFileSync(path.join(here, 'comparison.html'), 'utf8');
const LEVEL1 = readReplay(path.join(SOURCE, 'tests/replays/level01.replay')).text;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); const n = s.length; return n ? (n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2) : NaN; };

export const VIEWS = {
  phone: { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  desktop: { viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1, hasTouch: false },
  bench960: { viewport: { width: 960, height: 640 }, deviceScaleFactor: 1, hasTouch: true },
};
export const SCENES = ['level', 'levelsound', 'survival', 'home', 'select', 'result'];
const SCENE_NAMES = { level: 'level 1, a tap every 0.5 s', levelsound: 'the same, sound on', survival: 'survival run',
  home: 'home menu', select: 'level list', result: 'result screen' };

// ---- CPU seconds of one browser's process tree, from /proc ----
function statFields(pid) {
  try { const s = fs.readFileSync(`/proc/${pid}/stat`, 'utf8'); return s.slice(s.lastIndexOf(')') + 2).split(' '); } catch { return null; }
}
function kids() {
  const k = new Map();
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    const f = statFields(d);
    if (!f) continue;
    if (!k.has(+f[1])) k.set(+f[1], []);
    k.get(+f[1]).push(+d);
  }
  return k;
}
function treeCpu(root) {
  const k = kids();
  const all = [root];
  for (let i = 0; i < all.length; ++i) all.push(...(k.get(all[i]) || []));
  return all.reduce((t, p) => { const f = statFields(p); return f ? t + (+f[11] + +f[12]) / 100 : t; }, 0);
}
async function launchOwn() {
  const { chromium } = await import('playwright-core');
  const before = new Set(kids().get(process.pid) || []);
  const b = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: ['--disable-gpu', '--no-sandbox'] });
  b.rootPid = (kids().get(process.pid) || []).find((p) => !before.has(p));
  return b;
}

// Frame times of the game: each call of the frame clock into the game, recorded from the page's
// first line (the export is replaced when the runtime first calls it, so it is wrapped again).
const RECORDER = `(() => {
  window.__fr = []; window.__frOn = false;
  setInterval(() => { const M = window.Module; if (M && M._hd_web_frame && M.firstFrameMs !== undefined && M._hd_web_frame !== window.__hdWrap) {
    const f = M._hd_web_frame; window.__hdWrap = M._hd_web_frame = function (ms) { if (window.__frOn) window.__fr.push([performance.now(), 1, 0, ms]); return f(ms); }; } }, 50);
})();`;
// fps, share of intervals over 20 and 33 ms, the longest: of a list of frame times.
function frameStats(fr) {
  const gaps = [];
  for (let i = 1; i < fr.length; ++i) gaps.push(fr[i][0] - fr[i - 1][0]);
  if (!gaps.length) return { frames: 0, fps: 0, over20: 0, over33: 0, longest: 0 };
  const sum = gaps.reduce((a, b) => a + b, 0);
  return { frames: gaps.length, fps: (1000 * gaps.length) / sum, over20: gaps.filter((g) => g > 20).length / gaps.length,
    over33: gaps.filter((g) => g > 33.4).length / gaps.length, longest: Math.max(...gaps) };
}

async function point(page, x, y) {
  const b = await page.locator('#canvas').boundingBox();
  return { x: b.x + (x * b.width) / 960, y: b.y + ((640 - y) * b.height) / 640 };
}
const hdState = (page) => page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._hd_web_state())));

// The game on `scene`: {page, input (the 0.5 s tap, or null where nothing is played), info}.
async function openScene(browser, url, view, scene) {
  const ctx = await browser.newContext(VIEWS[view]);
  await ctx.addInitScript(RECORDER);
  const page = await ctx.newPage();
  const query = { level: '?seed=1&level=1', survival: '?seed=1&survival', result: '?seed=1&level=1' }[scene] || '?seed=1';
  // HOPDASH_SCENE_QUERY: more of the query for every scene (&resolution=screen, &repaint=whole...).
  await page.goto(url + query + (process.env.HOPDASH_SCENE_QUERY || ''));
  await page.waitForFunction(() => window.Module && Module.firstFrameMs !== undefined && Module._hd_web_frame === window.__hdWrap,
    null, { timeout: 60000 });
  await sleep(1000);
  const tapAt = async (x, y) => {
    const p = await point(page, x, y);
    if (VIEWS[view].hasTouch) await page.touchscreen.tap(p.x, p.y); else await page.mouse.click(p.x, p.y);
  };
  const centre = await point(page, 480, 320);
  let input = async () => { if (VIEWS[view].hasTouch) await page.touchscreen.tap(centre.x, centre.y); else await page.keyboard.press('Space'); };
  if (scene === 'levelsound' || scene === 'select') {  // as a player: the home menu's play (its music and effects on)
    await tapAt(300, 176);
    await page.waitForFunction(() => JSON.parse(Module.UTF8ToString(Module._hd_web_state())).scene === 'SelectLevelScene', null, { timeout: 15000 });
    await sleep(1200);
  }
  if (scene === 'levelsound') {
    await tapAt(120, 460);
    await page.waitForFunction(() => { const s = JSON.parse(Module.UTF8ToString(Module._hd_web_state())); return s.level && !s.level.busy; }, null, { timeout: 15000 });
    await sleep(500);
  }
  if (scene === 'result') {
    await page.evaluate(() => Module._hd_web_hold_clock(1));
    await page.evaluate((r) => Module.ccall('hd_web_replay_drawn', 'string', ['string'], [r]), LEVEL1);
    await page.evaluate(() => Module._hd_web_hold_clock(0));
    await sleep(1500);
  }
  if (scene === 'home' || scene === 'select' || scene === 'result') input = null;
  if (input) await input();  // the first tap starts the level or the run
  const info = async () => {
    const s = await hdState(page);
    const p = await page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._hd_web_paint_counts())));
    return { scene: s.scene, frame: s.frame, paints: p, canvas: await page.evaluate(() => [Module.canvas.width, Module.canvas.height]) };
  };
  return { page, input, info };
}
async function openComparison(browser, view) {
  const ctx = await browser.newContext(VIEWS[view]);
  const page = await ctx.newPage();
  // HOPDASH_PEER_URL: another small game's page in its place (tapped in its middle or Space).
  if (process.env.HOPDASH_PEER_URL) await page.goto(process.env.HOPDASH_PEER_URL);
  else await page.setContent(COMPARISON);
  await sleep(1000);
  const box = await page.locator('canvas').first().boundingBox();
  const input = async () => {
    if (VIEWS[view].hasTouch) await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    else await page.keyboard.press('Space');
  };
  await input();  // the run starts
  return { page, input };
}

// One case: the game's scene and the comparison page at the same moment for `seconds`, both
// tapped every 0.5 s (the game only where it is played). CPU s per s of each browser, frames.
async function measure(pair, round, url, view, scene, seconds, throttle) {
  const [forGame, forPeer] = round % 2 ? [pair[1], pair[0]] : [pair[0], pair[1]];
  let game, peer;
  try {
    [game, peer] = await Promise.all([openScene(forGame, url, view, scene), openComparison(forPeer, view)]);
    if (throttle > 1) {
      for (const o of [game, peer]) {
        const cdp = await o.page.context().newCDPSession(o.page);
        await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
      }
    }
    await sleep(500);
    const i0 = await game.info();
    await Promise.all([game.page, peer.page].map((p) => p.evaluate(() => { window.__fr = []; window.__frOn = true; })));
    const c0 = [treeCpu(forGame.rootPid), treeCpu(forPeer.rootPid)];
    const t0 = performance.now();
    for (let k = 1; k <= seconds * 2; ++k) {
      await sleep(Math.max(0, t0 + 500 * k - performance.now()));
      await Promise.all([game.input ? game.input() : null, peer.input()]);
    }
    const wall = (performance.now() - t0) / 1000;
    const c1 = [treeCpu(forGame.rootPid), treeCpu(forPeer.rootPid)];
    const [fg, fp] = await Promise.all([game.page, peer.page].map((p) => p.evaluate(() => { window.__frOn = false; return window.__fr; })));
    const i1 = await game.info();
    const frames = (i1.paints.whole - i0.paints.whole) + (i1.paints.partial - i0.paints.partial) + (i1.paints.unchanged - i0.paints.unchanged);
    return { game: (c1[0] - c0[0]) / wall, peer: (c1[1] - c0[1]) / wall, gameFrames: frameStats(fg), peerFrames: frameStats(fp),
      steps: (i1.frame - i0.frame) / wall, whole: (i1.paints.whole - i0.paints.whole) / Math.max(1, frames), canvas: i1.canvas, scene: i1.scene };
  } finally {
    for (const o of [game, peer]) if (o) await o.page.context().close().catch(() => {});
  }
}

const spread = (xs) => `${Math.min(...xs).toFixed(2)}-${Math.max(...xs).toFixed(2)}`;

// Every row: {view, scene, throttle, game, peer, ratio, ratios, ...} medians over the rounds.
export async function sceneFigures(url, say, { rounds = 3, seconds = 12, views = Object.keys(VIEWS), scenes = SCENES,
  throttles = [4, 6], throttledScenes = ['level', 'survival', 'home'] } = {}) {
  const pair = [await launchOwn(), await launchOwn()];
  const rows = [];
  try {
    const cases = [];
    for (const view of views) for (const scene of scenes) cases.push({ view, scene, throttle: 1 });
    for (const throttle of throttles) for (const scene of throttledScenes) cases.push({ view: 'phone', scene, throttle });
    for (const c of cases) {
      const runs = [];
      const load = [os.loadavg()[0]];
      for (let r = 0; r < rounds; ++r) runs.push(await measure(pair, r, url, c.view, c.scene, seconds, c.throttle));
      load.push(os.loadavg()[0]);
      const ratios = runs.map((x) => x.game / x.peer);
      const row = { ...c, game: median(runs.map((x) => x.game)), peer: median(runs.map((x) => x.peer)), ratio: median(ratios), ratios,
        fps: runs.map((x) => x.gameFrames.fps), over20: runs.map((x) => x.gameFrames.over20), longest: runs.map((x) => x.gameFrames.longest),
        peerFps: runs.map((x) => x.peerFrames.fps), peerOver20: runs.map((x) => x.peerFrames.over20),
        steps: median(runs.map((x) => x.steps)), whole: median(runs.map((x) => x.whole)), canvas: runs[0].canvas, load };
      rows.push(row);
      const frames = c.throttle > 1 || c.scene === 'level' || c.scene === 'survival'
        ? `; game ${spread(row.fps)} fps, ${spread(row.over20.map((x) => x * 100))} % of frames over 20 ms, longest ${Math.max(...row.longest).toFixed(0)} ms` +
          `; comparison ${spread(row.peerFps)} fps, ${spread(row.peerOver20.map((x) => x * 100))} % over 20 ms`
        : '';
      say(`scene ${SCENE_NAMES[c.scene]}, ${c.view} view${c.throttle > 1 ? `, CPU ${c.throttle}x slower` : ''}: game ${row.game.toFixed(3)} / ` +
          `comparison page ${row.peer.toFixed(3)} CPU s per s = ${row.ratio.toFixed(2)}x (rounds ${ratios.map((x) => x.toFixed(2)).join(' / ')})` +
          `; canvas ${row.canvas.join('x')}, ${(row.whole * 100).toFixed(0)} % of frames repainted whole, ${row.steps.toFixed(1)} steps per s${frames}` +
          `; load average ${load.map((l) => l.toFixed(1)).join(' to ')}`);
    }
  } finally {
    for (const b of pair) await b.close();
  }
  return rows;
}

// The desktop build's scenes beside the comparison page at the same moment: the desktop runs a
// scene under `env` (a display) in real time while the page plays in a --disable-gpu browser;
// the CPU of each over the same `seconds`, after two seconds for the desktop's start-up.
export async function desktopBesideComparison(desktop, env, say, { rounds = 3, seconds = 12 } = {}) {
  const { spawn } = await import('node:child_process');
  const survival = path.join(SOURCE, 'tests/replays/survival-30min.replay');
  const level1 = path.join(SOURCE, 'tests/replays/level01.replay');
  const settings = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'hopdash-scenes-')), 'settings.json');
  // Level 1's replay lasts 681 steps (11 s): its play is measured over what it has.
  const scenes = { 'home menu': [], 'survival run': ['--replay', survival], 'level 1 in play': ['--replay', level1] };
  const browser = await launchOwn();
  const rows = {};
  try {
    for (const [name, extra] of Object.entries(scenes)) {
      const window = name === 'level 1 in play' ? 8 : seconds;
      const ratios = [], own = [], peerCpu = [];
      for (let r = 0; r < rounds; ++r) {
        const peer = await openComparison(browser, 'desktop');
        const child = spawn(desktop, ['--settings', settings, '--frames', String((window + 3) * 60), ...extra], { env, stdio: 'ignore' });
        await sleep(2000);
        const c0 = [treeCpu(child.pid), treeCpu(browser.rootPid)];
        const t0 = performance.now();
        for (let k = 1; k <= window * 2; ++k) {
          await sleep(Math.max(0, t0 + 500 * k - performance.now()));
          await peer.input();
        }
        const wall = (performance.now() - t0) / 1000;
        const c1 = [treeCpu(child.pid), treeCpu(browser.rootPid)];
        await new Promise((done) => { if (child.exitCode !== null) done(); else child.on('exit', done); });
        await peer.page.context().close();
        own.push((c1[0] - c0[0]) / wall);
        peerCpu.push((c1[1] - c0[1]) / wall);
        ratios.push(own[own.length - 1] / peerCpu[peerCpu.length - 1]);
      }
      rows[name] = { desktop: median(own), peer: median(peerCpu), ratio: median(ratios), ratios };
      say(`desktop, ${name}, beside the comparison page: ${median(own).toFixed(3)} / ${median(peerCpu).toFixed(3)} CPU s per s = ` +
          `${median(ratios).toFixed(2)}x (rounds ${ratios.map((x) => x.toFixed(2)).join(' / ')})`);
    }
  } finally {
    await browser.close();
  }
  return rows;
}

// Run by itself: node scene_figures.mjs [ROUNDS] [SECONDS] [VIEWS] [SCENES] [THROTTLES], serving the built site.
if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const { serve } = await import('./game.mjs');
  const [rounds, seconds, views, scenes, throttles] = process.argv.slice(2);
  if (views === 'desktop-build') {
    const rows = await desktopBesideComparison(process.env.HOPDASH_DESKTOP || path.join(SOURCE, 'build/hopdash_desktop'),
      { ...process.env, SDL_AUDIODRIVER: 'dummy' }, (l) => console.log(l), { rounds: +(rounds || 3), seconds: +(seconds || 12) });
    console.log(JSON.stringify(rows));
    process.exit(0);
  }
  const server = await serve();
  try {
    const rows = await sceneFigures(server.url, (l) => console.log(l), {
      rounds: +(rounds || 3), seconds: +(seconds || 12),
      views: views ? views.split(',') : undefined, scenes: scenes ? scenes.split(',') : undefined,
      throttles: throttles === undefined ? undefined : throttles.split(',').filter(Boolean).map(Number),
    });
    console.log(JSON.stringify(rows));
  } finally {
    server.stop();
  }
}
