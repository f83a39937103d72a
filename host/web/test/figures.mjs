// The web build's figures (./hopdash web --bench): file sizes raw and gzipped, page load to the
// first frame, CPU per second of play in headless Chromium beside the desktop build's in the
// same run (and by drawing backend, 2D canvas and WebGL, with --disable-gpu and SwiftShader),
// and screenshots of the page beside the desktop's. Medians; nothing here fails on a number.
// Writes build-web/figures.json and build-web/shots/.
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {
  DESIGN, SIM, SITE, SOURCE, SWIFTSHADER, WEB_DIR, followReplay, holdClock, homeToLevel1, launch, missingPart, openGame, readReplay, serve,
  step, stepUntil,
} from './game.mjs';
import { loadFigures } from './load_figures.mjs';
import { sceneFigures } from './scene_figures.mjs';

const DESKTOP = path.join(SOURCE, 'build/hopdash_desktop');
const LEVEL1 = path.join(SOURCE, 'tests/replays/level01.replay');
const SECONDS = 10;  // of play for each CPU figure
const shots = path.join(WEB_DIR, 'shots');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const figures = {};
const say = (line) => console.log(line);
// A bare 960x640 canvas in which only a 60-pixel square moves each animation frame: what any
// page drawing 60 frames a second pays, for scale.
const BARE_CANVAS = `<canvas id=c width=960 height=640 style="display:block"></canvas><script>
  const g = document.getElementById('c').getContext('2d', { alpha: false, desynchronized: true });
  g.fillStyle = '#6af'; g.fillRect(0, 0, 960, 640);
  let n = 0;
  (function f() { const x = (n * 4) % 900; g.fillStyle = '#6af'; g.fillRect(x - 4, 400, 64, 60);
    g.fillStyle = '#f84'; g.fillRect(x, 400, 60, 60); ++n; requestAnimationFrame(f); })();
  </script>`;
// The same canvas with a quiet tone looped through Web Audio from the first key, as the game's
// music plays: what any page with music pays beside its drawing.
const BARE_CANVAS_MUSIC = `${BARE_CANVAS}<script>
  addEventListener('keydown', () => {
    if (window.ctx) return;
    const ctx = window.ctx = new AudioContext();
    const tone = ctx.createBuffer(1, ctx.sampleRate, ctx.sampleRate);
    const d = tone.getChannelData(0);
    for (let i = 0; i < d.length; ++i) d[i] = 0.05 * Math.sin(2 * Math.PI * 220 * i / ctx.sampleRate);
    const s = ctx.createBufferSource();
    s.buffer = tone; s.loop = true; s.connect(ctx.destination); s.start(); ctx.resume();
  });
  </script>`;
const paintCounts = (page) => page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._hd_web_paint_counts())));
// Level 1 reached as a player does: the home menu switches both sounds on and its music plays on.
async function throughHomeWithSound(page) {
  await holdClock(page);
  await homeToLevel1(page);
  await holdClock(page, false);
  await page.waitForFunction(() => Module.hdAudio.ctx.state === 'running' && Module.hdAudio.music && Module.hdAudio.music.source,
    null, { timeout: 10000 });
}

const why = await missingPart();
if (why) {
  say(`web figures skipped: ${why}`);
  process.exit(0);
}
fs.mkdirSync(shots, { recursive: true });

// ---- sizes ----
// Each file of the site as served: raw, and the precompressed copy a browser gets.
figures.sizes = {};
for (const f of [...fs.readdirSync(SITE), ...fs.readdirSync(path.join(SITE, 'assets')).map((a) => `assets/${a}`)]) {
  if (/\.(gz|br)$/.test(f) || fs.statSync(path.join(SITE, f)).isDirectory()) continue;
  const raw = fs.statSync(path.join(SITE, f)).size;
  const copy = (ext) => (fs.existsSync(path.join(SITE, f + ext)) ? fs.statSync(path.join(SITE, f + ext)).size : null);
  figures.sizes[f] = { raw, gzip: copy('.gz'), brotli: copy('.br') };
  const served = copy('.br') ?? copy('.gz');
  say(`size ${f}: ${(raw / 1024).toFixed(0)} KiB${served === null ? ' (served as it is)' : `, ${(served / 1024).toFixed(0)} KiB served compressed`}`);
}

// ---- CPU seconds of a process tree, from /proc ----
const TICK = 100;  // USER_HZ on Linux
// The fields of /proc/<pid>/stat after the command's name (state first), or null once it is gone.
function statFields(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  } catch {
    return null;
  }
}
const processCpu = (f) => (Number(f[11]) + Number(f[12])) / TICK;  // utime, stime
// Every process's children, by parent.
function childrenByParent() {
  const kids = new Map();
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    const f = statFields(d);
    if (!f) continue;
    const ppid = Number(f[1]);
    if (!kids.has(ppid)) kids.set(ppid, []);
    kids.get(ppid).push(Number(d));
  }
  return kids;
}
function tree(root) {
  const kids = childrenByParent();
  const all = [root];
  for (let i = 0; i < all.length; ++i) all.push(...(kids.get(all[i]) || []));
  return all;
}
// CPU seconds of the browser's processes (all of this script's descendants but the server's
// group), by Chromium's process type: browser, renderer, gpu-process, utility...
function cpuSeconds(skip) {
  const byType = {};
  const skipped = new Set(tree(skip));
  for (const pid of tree(process.pid).slice(1).filter((p) => !skipped.has(p))) {
    const f = statFields(pid);
    if (!f) continue;
    try {
      const type = (fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').match(/--type=([a-z-]+)/) || [, 'browser'])[1];
      byType[type] = (byType[type] || 0) + processCpu(f);
    } catch { /* gone meanwhile */ }
  }
  return byType;
}
// CPU seconds of a process and all its descendants.
const treeCpu = (root) => tree(root).reduce((t, pid) => { const f = statFields(pid); return f ? t + processCpu(f) : t; }, 0);
const total = (byType) => Object.values(byType).reduce((a, b) => a + b, 0);

const server = await serve();
let browser;
try {
  browser = await launch();
  // ---- loading on a phone: bytes, throttled networks, offline, the loading screen's shots ----
  figures.load = await loadFigures(browser, server, shots, say);

  // ---- every scene beside the comparison page, phone, desktop and bench views, throttled too ----
  figures.scenes = await sceneFigures(server.url, say);
  for (const r of figures.scenes) {
    const idle = r.scene === 'home' || r.scene === 'result';
    const goal = r.throttle > 1 ? 'frames' : idle ? 0.5 : 1;
    if (goal === 'frames') {
      const worst = Math.max(...r.over20);
      say(`goal ${r.throttle}x slower, ${r.scene}: at most 2 % of frames over 20 ms: ${(worst * 100).toFixed(1)} % in the worst round ${worst <= 0.02 ? 'met' : 'MISSED'}`);
    } else {
      say(`goal ${r.view}, ${r.scene}: at most ${goal} x the comparison page: ${r.ratio.toFixed(2)} x ${r.ratio <= goal ? 'met' : 'MISSED'}`);
    }
  }

  // ---- load to first frame ----
  const loads = [];
  for (let i = 0; i < 5; ++i) {
    const page = await openGame(browser, server.url, { query: '?seed=1' });
    loads.push(await page.evaluate(() => Module.firstFrameMs));
    await page.context().close();
  }
  figures.firstFrameMs = median(loads);
  say(`page load to first frame: ${figures.firstFrameMs.toFixed(0)} ms (median of 5, served on loopback)`);

  // ---- CPU per second of play: level 1 started with Space, then live ----
  const runs = [];
  for (let i = 0; i < 3; ++i) {
    const page = await openGame(browser, server.url, { query: '?seed=1&level=1' });
    await sleep(1000);
    figures.chromiumRendererChosen = `: ${await page.evaluate(() => Module.hdRenderer && Module.hdRenderer.name)}`;
    await page.keyboard.press('Space');
    const c0 = cpuSeconds(server.pid);
    const t0 = performance.now();
    const f0 = await page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._hd_web_state())).frame);
    await sleep(SECONDS * 1000);
    const f1 = await page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._hd_web_state())).frame);
    const wall = (performance.now() - t0) / 1000;
    const c1 = cpuSeconds(server.pid);
    const parts = Object.fromEntries(Object.keys(c1).map((k) => [k, (c1[k] - (c0[k] || 0)) / wall]));
    runs.push({ cpu: total(parts), parts, steps: (f1 - f0) / wall });
    await page.context().close();
  }
  figures.chromiumCpuPerSecond = median(runs.map((r) => r.cpu));
  figures.chromiumStepsPerSecond = median(runs.map((r) => r.steps));
  figures.chromiumCpuPerSecondByProcess = Object.fromEntries(Object.keys(runs[0].parts).map((k) => [k, median(runs.map((r) => r.parts[k] || 0))]));
  const chosen = figures.chromiumRendererChosen || '';
  say(`headless Chromium (SwiftShader flags, drawing with the page's own choice${chosen}), level 1 in play: ${figures.chromiumCpuPerSecond.toFixed(3)} CPU s per s, ` +
      `all its processes (median of 3 x ${SECONDS} s; ${figures.chromiumStepsPerSecond.toFixed(1)} game steps per s)`);
  say(`  of which, by process: ${Object.entries(figures.chromiumCpuPerSecondByProcess).map(([k, v]) => `${k} ${v.toFixed(3)}`).join(', ')}`);

  // ---- CPU of level play by drawing backend and GPU flags: a browser of its own each, level 1
  // with Space every 0.5 s, 20 s, median of three, every process of that browser. The canvas
  // also repainted whole every frame (?repaint=whole, as before it painted only what changed),
  // and, with --disable-gpu, the result screen left on show (little of it moves). The machine's
  // load average is printed with each row: the same page costs more CPU time on a busy machine. ----
  {
    const flagSets = { 'disable-gpu': ['--disable-gpu'], swiftshader: SWIFTSHADER };
    figures.levelPlayCpuPerSecond = {};
    for (const [flagName, flags] of Object.entries(flagSets)) {
      const own = await launch(flags);
      try {
        const probe = await openGame(own, server.url, { query: '?seed=1' });
        const auto = await probe.evaluate(() => Module.hdRenderer.name);
        await probe.context().close();
        const kinds = [
          { name: 'canvas', renderer: 'canvas', query: '' },
          { name: 'canvas whole', renderer: 'canvas', query: '&repaint=whole' },
          { name: 'webgl', renderer: 'webgl', query: '' },
        ];
        if (flagName === 'disable-gpu') {
          // Its frames on timers, the page's own pacing there, against one animation frame each.
          kinds.splice(1, 0, { name: 'canvas animation frames', renderer: 'canvas', query: '&pacing=raf' });
          // The rows above open level 1 from a link on a fresh profile, where both sound switches
          // are still off; a player comes through the home menu, which switches them on, and its
          // music plays on into the level.
          kinds.push({ name: 'canvas sound on', renderer: 'canvas', query: '', throughHome: true },
            { name: 'canvas result', renderer: 'canvas', query: '', result: true },
            { name: 'canvas whole result', renderer: 'canvas', query: '&repaint=whole', result: true });
        }
        for (const kind of kinds) {
          const { renderer } = kind;
          const rounds = [];
          const load = [os.loadavg()[0]];
          for (let i = 0; i < 3; ++i) {
            const level = kind.throughHome ? '' : '&level=1';
            const page = await openGame(own, server.url, { query: `?seed=1${level}&renderer=${renderer}${kind.query}` });
            if (kind.throughHome) await throughHomeWithSound(page);
            if (kind.result) {  // level 1 passed by its replay, then its result screen live
              await holdClock(page);
              await page.evaluate((r) => Module.ccall('hd_web_replay_drawn', 'string', ['string'], [r]), readReplay(LEVEL1).text);
              await holdClock(page, false);
            }
            await sleep(1000);
            const p0 = await paintCounts(page);
            const c0 = cpuSeconds(server.pid);
            const t0 = performance.now();
            while (performance.now() - t0 < 20000) {
              if (!kind.result) await page.keyboard.press('Space');
              await sleep(500);
            }
            const wall = (performance.now() - t0) / 1000;
            const c1 = cpuSeconds(server.pid);
            const parts = Object.fromEntries(Object.keys(c1).map((k) => [k, (c1[k] - (c0[k] || 0)) / wall]));
            const p1 = await paintCounts(page);
            const pacing = await page.evaluate(() => Module.hdFrameClock.pacing);
            const partial = p1.partial - p0.partial;
            const frames = partial + p1.whole - p0.whole + p1.unchanged - p0.unchanged;
            rounds.push({ cpu: total(parts), parts, partShare: partial / Math.max(1, frames), pacing,
              damage: (p1.damagedPixels - p0.damagedPixels) / Math.max(1, partial) / (DESIGN.width * DESIGN.height) });
            await page.context().close();
          }
          load.push(os.loadavg()[0]);
          const row = {
            cpu: median(rounds.map((r) => r.cpu)),
            rounds: rounds.map((r) => r.cpu),
            gpuProcess: median(rounds.map((r) => r.parts['gpu-process'] || 0)),
            renderer: median(rounds.map((r) => r.parts.renderer || 0)),
            framesInParts: median(rounds.map((r) => r.partShare)),
            damagePerPartialFrame: median(rounds.map((r) => r.damage)),
            loadAverage: load,
            chosenByThePage: renderer === auto && !kind.query,
            pacing: rounds.map((r) => r.pacing).join(' / '),
          };
          figures.levelPlayCpuPerSecond[`${kind.name} --${flagName}`] = row;
          const what = kind.result ? 'level 1\'s result screen on show'
            : kind.throughHome ? 'level 1 played (Space every 0.5 s) with music and effects on, reached through the home menu'
            : 'level 1 played (Space every 0.5 s)';
          const how = kind.query.includes('repaint') ? ', repainted whole' : renderer === 'canvas' ? `, ${(row.framesInParts * 100).toFixed(0)} % of frames in parts (${(row.damagePerPartialFrame * 100).toFixed(0)} % of the picture each), frames on ${row.pacing}` : '';
          say(`${what}, ${renderer} backend${how}, Chromium ${flagName === 'disable-gpu' ? '--disable-gpu' : 'with SwiftShader WebGL'}: ` +
              `${row.cpu.toFixed(3)} CPU s per s in all its processes (median of ${rounds.map((r) => r.cpu.toFixed(3)).join(' / ')}; ` +
              `GPU process ${row.gpuProcess.toFixed(3)}, renderer ${row.renderer.toFixed(3)}; load average ${load.map((l) => l.toFixed(1)).join(' to ')})` +
              `${row.chosenByThePage ? ', the page\'s own choice here' : ''}`);
        }
        if (flagName === 'disable-gpu') {
          // For scale, in the same browser: a bare 960x640 canvas in which only a 60-pixel square
          // moves each frame, Space pressed as above. Any page drawing 60 frames a second pays
          // this much; the machine's load moves it as much as it moves the game.
          const rounds = [];
          const load = [os.loadavg()[0]];
          for (let i = 0; i < 3; ++i) {
            const ctx = await own.newContext({ viewport: DESIGN });
            const page = await ctx.newPage();
            await page.setContent(BARE_CANVAS);
            await sleep(1000);
            const c0 = cpuSeconds(server.pid);
            const t0 = performance.now();
            while (performance.now() - t0 < 20000) {
              await page.keyboard.press('Space');
              await sleep(500);
            }
            rounds.push((total(cpuSeconds(server.pid)) - total(c0)) / ((performance.now() - t0) / 1000));
            await ctx.close();
          }
          load.push(os.loadavg()[0]);
          figures.levelPlayCpuPerSecond['bare canvas --disable-gpu'] = { cpu: median(rounds), rounds, loadAverage: load };
          say(`for scale, a bare 960x640 2D canvas moving a 60-pixel square each frame, Chromium --disable-gpu: ${median(rounds).toFixed(3)} CPU s per s ` +
              `(median of ${rounds.map((r) => r.toFixed(3)).join(' / ')}; load average ${load.map((l) => l.toFixed(1)).join(' to ')})`);
        }
      } finally {
        await own.close();
      }
    }
  }

  // ---- level play beside the bare canvas at the same moment: this machine's speed for the same
  // work moves by up to three times within an hour, and every row above with it. Played at once,
  // each in a --disable-gpu browser of its own (swapped every round, so each side meets each
  // browser), both pay the same moment's speed, and their ratio says what the page costs. ----
  {
    const children = () => new Set(childrenByParent().get(process.pid) || []);
    const own = [];
    try {
      for (let i = 0; i < 2; ++i) {
        const before = children();
        const b = await launch(['--disable-gpu']);
        own.push({ b, root: [...children()].find((p) => !before.has(p)) });
      }
      // Sound off (level 1 by its link, a fresh profile) beside the silent canvas, and music and
      // effects on (through the home menu) beside the canvas with its tone.
      const cases = [
        { name: 'sound off', key: 'levelPlayBesideBareCanvas', bare: BARE_CANVAS, query: '?seed=1&level=1' },
        { name: 'music and effects on', key: 'levelPlayWithSoundBesideBareCanvasWithMusic', bare: BARE_CANVAS_MUSIC, query: '?seed=1', sound: true },
      ];
      for (const c of cases) {
        const game = [], bare = [];
        for (let i = 0; i < 3; ++i) {
          const [forGame, forBare] = i % 2 ? [own[1], own[0]] : [own[0], own[1]];
          const gamePage = await openGame(forGame.b, server.url, { query: c.query });
          if (c.sound) await throughHomeWithSound(gamePage);
          const bareContext = await forBare.b.newContext({ viewport: DESIGN });
          const barePage = await bareContext.newPage();
          await barePage.setContent(c.bare);
          if (c.sound) {
            await barePage.keyboard.press('Space');
            await barePage.waitForFunction(() => window.ctx.state === 'running', null, { timeout: 10000 });
          }
          await sleep(1000);
          const c0 = [treeCpu(forGame.root), treeCpu(forBare.root)];
          const t0 = performance.now();
          while (performance.now() - t0 < 20000) {
            await Promise.all([gamePage.keyboard.press('Space'), barePage.keyboard.press('Space')]);
            await sleep(500);
          }
          const wall = (performance.now() - t0) / 1000;
          game.push((treeCpu(forGame.root) - c0[0]) / wall);
          bare.push((treeCpu(forBare.root) - c0[1]) / wall);
          await gamePage.context().close();
          await bareContext.close();
        }
        const ratios = game.map((g, i) => g / bare[i]);
        figures[c.key] = { game, bare, ratios, ratio: median(ratios) };
        say(`level 1 played (Space every 0.5 s, the page's own choice, ${c.name}) and the bare canvas${c.sound ? ' with a looped tone' : ''} at the same moment, --disable-gpu: ` +
            `${median(game).toFixed(3)} and ${median(bare).toFixed(3)} CPU s per s, level play ${median(ratios).toFixed(2)} times the bare canvas ` +
            `(per round ${ratios.map((r) => r.toFixed(2)).join(' / ')})`);
      }
    } finally {
      for (const o of own) await o.b.close();
    }
  }

  // ---- the same browser drawing nothing but a cleared WebGL canvas of the same size, for scale ----
  {
    const ctx = await browser.newContext({ viewport: { width: 960, height: 640 } });
    const page = await ctx.newPage();
    await page.setContent(`<canvas id=c width=960 height=640 style="width:960px;height:640px"></canvas><script>
      const gl = document.getElementById('c').getContext('webgl');
      (function f() { gl.clearColor(0.3, 0.7, 1, 1); gl.clear(gl.COLOR_BUFFER_BIT); requestAnimationFrame(f); })();
      </script>`);
    await sleep(1000);
    const c0 = cpuSeconds(server.pid);
    const t0 = performance.now();
    await sleep(SECONDS * 1000);
    figures.chromiumEmptyWebglCpuPerSecond = (total(cpuSeconds(server.pid)) - total(c0)) / ((performance.now() - t0) / 1000);
    say(`headless Chromium, a cleared WebGL canvas of 960x640 and nothing else: ${figures.chromiumEmptyWebglCpuPerSecond.toFixed(3)} CPU s per s`);
    await ctx.close();
  }

  // ---- screenshots of the page ----
  {
    const page = await openGame(browser, server.url, { query: '?seed=1' });
    await holdClock(page);
    await stepUntil(page, (s) => s.frame >= 90, 120);
    await sleep(100);
    await page.locator('#canvas').screenshot({ path: path.join(shots, 'web-home.png') });
    const play = await page.locator('#canvas').boundingBox();
    await page.mouse.click(play.x + (300 * play.width) / 960, play.y + ((640 - 176) * play.height) / 640);
    await stepUntil(page, (s) => 'select' in s && s.scene === 'SelectLevelScene', 120);
    await step(page, 60);
    await sleep(100);
    await page.locator('#canvas').screenshot({ path: path.join(shots, 'web-select.png') });
    await page.context().close();
  }
  {
    const page = await openGame(browser, server.url, { query: '?seed=1' });
    await holdClock(page);
    await homeToLevel1(page);
    await followReplay(page, readReplay(LEVEL1), 200);
    await sleep(100);
    await page.locator('#canvas').screenshot({ path: path.join(shots, 'web-level1.png') });
    await page.context().close();
  }
  // A phone held sideways (the whole page, the bars included), at its own pixel density.
  {
    const ctx = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
    const page = await openGame(browser, server.url, { query: '?seed=1', context: ctx });
    await holdClock(page);
    await stepUntil(page, (s) => s.frame >= 90, 120);
    await sleep(100);
    await page.screenshot({ path: path.join(shots, 'web-phone-landscape.png') });
    await ctx.close();
  }
} finally {
  await browser?.close();
  server.stop();
}

// ---- the desktop build, in the same run ----
function withDisplay() {
  if (process.env.DISPLAY) return { env: { ...process.env }, stop: () => {} };
  let n = 91;
  while (n < 120 && (fs.existsSync(`/tmp/.X11-unix/X${n}`) || fs.existsSync(`/tmp/.X${n}-lock`))) ++n;
  try {
    execFileSync('sh', ['-c', 'command -v Xvfb']);
  } catch {
    return null;
  }
  const xvfb = spawn('Xvfb', [`:${n}`, '-screen', '0', '1280x800x24', '-nolisten', 'tcp'], { stdio: 'ignore' });
  return { env: { ...process.env, DISPLAY: `:${n}` }, stop: () => xvfb.kill(), wait: () => fs.existsSync(`/tmp/.X11-unix/X${n}`) };
}
// Wall and CPU seconds (user and system, by bash's own time) of one run of argv.
function timedRun(argv, env) {
  const res = spawnSync('bash', ['-c', 'TIMEFORMAT="%R %U %S"; { time "$@" >/dev/null 2>&1; } 2>&1', 'timed', ...argv],
    { env, encoding: 'utf8' });
  const [wall, user, sys] = res.stdout.trim().split(/\s+/).map(Number);
  return { wall, cpu: user + sys };
}

const display = fs.existsSync(DESKTOP) ? withDisplay() : null;
if (!display) {
  say('desktop: no build or no display (Xvfb); desktop figures skipped');
} else {
  for (let i = 0; i < 50 && display.wait && !display.wait(); ++i) await sleep(100);
  display.env.SDL_AUDIODRIVER = display.env.SDL_AUDIODRIVER || 'dummy';
  const settings = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'hopdash-web-figures-')), 'settings.json');
  try {
    for (const [label, extra] of [['software renderer', ['--software']], ['default renderer', []]]) {
      const runs = [0, 1, 2].map(() => timedRun([DESKTOP, '--settings', settings, '--replay', LEVEL1,
        '--frames', String(SECONDS * 60), ...extra], display.env));
      const cpu = median(runs.map((r) => r.cpu / r.wall));
      figures[`desktop ${label} CpuPerSecond`] = cpu;
      say(`desktop, ${label}, on ${process.env.DISPLAY ? 'this display' : 'Xvfb'}: ${cpu.toFixed(3)} CPU s per s ` +
          `(median of 3 x ${SECONDS} s of level 1 from its replay)`);
    }
    execFileSync(DESKTOP, ['--settings', settings, '--seed', '1', '--software', '--frames', '90',
      '--shot', path.join(shots, 'desktop-home.png')], { env: display.env, stdio: 'ignore' });
    execFileSync(DESKTOP, ['--settings', settings, '--software', '--replay', LEVEL1, '--frames', '200',
      '--shot', path.join(shots, 'desktop-level1.png')], { env: display.env, stdio: 'ignore' });
  } finally {
    display.stop();
  }
}
// The desktop cannot be steered to the level list from its command line; the simulator's
// software picture of the same frame stands in for it.
execFileSync(SIM, ['--seed', '1', '-e', `wait 1.5; tap 300 176; wait 2; shot ${path.join(shots, 'sim-select.png')}`],
  { stdio: 'ignore' });

fs.writeFileSync(path.join(WEB_DIR, 'figures.json'), JSON.stringify(figures, null, 1) + '\n');
say(`figures in ${path.join(WEB_DIR, 'figures.json')}, screenshots in ${shots}`);
