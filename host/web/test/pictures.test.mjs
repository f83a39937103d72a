// The 2D-canvas backend draws the picture the WebGL backend and the native headless backend
// draw: the same seeded frames (sprites, tint and opacity, additive particles, rotation, tiles,
// the result panel) shot by all three and compared pixel by pixel; the canvas paints only what
// changed from frame to frame, and its picture after a replay drawn step by step is the one a
// canvas repainted whole every frame shows. And with WebGL turned off in
// the browser the page picks the canvas by itself and the game plays. Imported by
// browser.test.mjs; the pictures are kept in build-web/shots/compare/ for a look.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

import {
  SIM, SOURCE, WEB_DIR, followReplay, holdClock, homeToLevel1, launch, missingPart, openGame,
  pictureStats, readReplay, serve, state, stepUntil,
} from './game.mjs';

const run = promisify(execFile);
const why = await missingPart();
const OUT = path.join(WEB_DIR, 'shots/compare');

// Each frame as a replay (the web plays it with hd_web_replay) and as the simulator's script.
const FRAMES = [
  { name: 'level1-start', level: 1, taps: [1], frames: 30 },      // smoke particles, the message panel
  { name: 'level1-jump', level: 1, taps: [1, 47], frames: 56 },   // the hero rotating in the air
  { name: 'level1-death', level: 1, taps: [1], frames: 84 },      // the additive burst, the lost life
  { name: 'level1-result', level: 1, taps: [1, 47, 190], frames: 780 },  // stars and buttons
  { name: 'survival-run', level: 'survival', taps: [0, 368, 583], frames: 640 },  // T-rex, bricks, tiles
];
const replayText = (f) => `hopdash-replay 1\nseed 1\nlevel ${f.level}\ntaps ${f.taps.join(' ')}\nframes ${f.frames}\nend\n`;
function simScript(f) {
  const cmds = [f.level === 'survival' ? 'scene survival' : `scene level ${f.level}`];
  let at = 0;
  for (const t of f.taps) {
    if (t > at) cmds.push(`frames ${t - at}`);
    cmds.push('jump');
    at = t;
  }
  cmds.push(`frames ${f.frames - at}`);
  return cmds;
}

// How far apart two PNGs are, decoded by the page: the mean difference of a channel (0-255),
// the share of pixels where a channel differs by more than 64, and the mean of the worst
// channel's difference in the worst 32 by 32 block.
async function difference(page, a, b) {
  return page.evaluate(async ([x, y]) => {
    const decode = async (b64) => {
      const bmp = await createImageBitmap(new Blob([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], { type: 'image/png' }));
      const c = new OffscreenCanvas(bmp.width, bmp.height);
      const g = c.getContext('2d');
      g.drawImage(bmp, 0, 0);
      return g.getImageData(0, 0, bmp.width, bmp.height);
    };
    const [p, q] = [await decode(x), await decode(y)];
    if (p.width !== q.width || p.height !== q.height) return { size: [p.width, p.height, q.width, q.height] };
    // Also by blocks of 32 by 32: a small wrong thing (a particle burst drawn with the wrong
    // blend) is lost in the whole picture's mean but not in its block's.
    const B = 32, bw = Math.ceil(p.width / B), blocks = new Float64Array(bw * Math.ceil(p.height / B));
    let sum = 0, far = 0;
    for (let i = 0; i < p.data.length; i += 4) {
      let worst = 0;
      for (let k = 0; k < 3; ++k) {
        const d = Math.abs(p.data[i + k] - q.data[i + k]);
        sum += d;
        worst = Math.max(worst, d);
      }
      if (worst > 64) ++far;
      const px = (i / 4) % p.width, py = Math.floor(i / 4 / p.width);
      blocks[Math.floor(py / B) * bw + Math.floor(px / B)] += worst;
    }
    const n = p.data.length / 4;
    return { mean: sum / (n * 3), far: far / n, worstBlock: Math.max(...blocks) / (B * B) };
  }, [a.toString('base64'), b.toString('base64')]);
}

const paintCounts = (page) => page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._hd_web_paint_counts())));
const minus = (a, b) => Object.fromEntries(Object.keys(a).map((k) => [k, a[k] - b[k]]));

describe('the 2D canvas draws what WebGL and the native backend draw', { skip: why || false }, () => {
  // browser draws WebGL and its canvases on SwiftShader; soft is Chromium with --disable-gpu, whose
  // canvases are drawn in memory (the only ones painted in parts).
  let server, browser, soft;
  before(async () => {
    server = await serve();
    browser = await launch();
    soft = await launch(['--disable-gpu']);
    fs.mkdirSync(OUT, { recursive: true });
  });
  after(async () => {
    await soft?.close();
    await browser?.close();
    server?.stop();
  });

  // The frame shot by the page's backend, as PNG bytes; with `drawn` every step of the replay is
  // drawn as live play draws it.
  async function webShot(page, f, drawn = false) {
    const call = drawn ? 'hd_web_replay_drawn' : 'hd_web_replay';
    const end = JSON.parse(await page.evaluate(([c, r]) => Module.ccall(c, 'string', ['string'], [r]), [call, replayText(f)]));
    assert.ok(!end.error, end.error);
    return shoot(page);
  }
  async function shoot(page) {
    await page.evaluate(() => Module.ccall('hd_web_shot', null, ['string'], ['/tmp/compare.png']));
    await page.waitForFunction(() => { try { Module.FS.stat('/tmp/compare.png'); return true; } catch { return false; } });
    const bytes = await page.evaluate(() => {
      const b = Module.FS.readFile('/tmp/compare.png');
      Module.FS.unlink('/tmp/compare.png');
      let s = '';
      for (let i = 0; i < b.length; ++i) s += String.fromCharCode(b[i]);
      return btoa(s);
    });
    return Buffer.from(bytes, 'base64');
  }

  test('the same seeded frames, within a small tolerance', async (t) => {
    const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'hopdash-compare-'));
    const native = new Map(FRAMES.map((f) => {
      const file = path.join(tmp, `${f.name}.png`);
      return [f.name, run(SIM, ['--seed', '1', '-e', [...simScript(f), `shot ${file}`].join('; ')]).then(() => fs.readFileSync(file))];
    }));
    const pages = {};
    for (const [r, query] of [['webgl', 'renderer=webgl'], ['canvas', 'renderer=canvas'], ['whole', 'renderer=canvas&repaint=whole']]) {
      pages[r] = await openGame(r === 'webgl' ? browser : soft, server.url, { query: `?seed=1&${query}` });
      assert.equal(await pages[r].evaluate(() => Module.hdRenderer.name), r === 'webgl' ? 'webgl' : 'canvas');
      if (r !== 'webgl') assert.equal(await pages[r].evaluate(() => Module.hdCanvas.paintsInParts), r === 'canvas');
      await holdClock(pages[r]);
    }
    // Every picture of the game has come before the canvases draw a replay step by step: a step
    // drawn while one is missing is skipped, and the repaint would start from the next.
    await webShot(pages.canvas, FRAMES[0]);
    await webShot(pages.whole, FRAMES[0]);
    for (const f of FRAMES) {
      await t.test(f.name, async () => {
        const shots = { headless: await native.get(f.name) };
        const before = await paintCounts(pages.canvas);
        shots.webgl = await webShot(pages.webgl, f);
        shots.canvas = await webShot(pages.canvas, f, true);
        shots.whole = await webShot(pages.whole, f, true);
        const painted = minus(await paintCounts(pages.canvas), before);
        for (const [k, png] of Object.entries(shots)) fs.writeFileSync(path.join(OUT, `${f.name}-${k}.png`), png);
        // The repaint of what changed against the whole repaint: the same picture (measured: one
        // pixel a channel apart at most; 0.8 in the worst block with the GPU's canvas, which is
        // painted whole now).
        // Drawn without the clip (particles laid twice) the result screen's worst block is 228 apart.
        const toWhole = await difference(pages.canvas, shots.canvas, shots.whole);
        t.diagnostic(`${f.name}: painted ${JSON.stringify(painted)}, canvas-whole ${JSON.stringify(toWhole)}`);
        assert.ok(!toWhole.size && toWhole.mean < 0.02 && toWhole.worstBlock < 3,
          `the canvas painted in parts is not the whole repaint: ${JSON.stringify(toWhole)}`);
        if (f.level !== 'survival') {  // the run scrolls: most of its frames change whole
          assert.ok(painted.partial > f.frames / 2, `few frames were painted in parts: ${JSON.stringify(painted)}`);
        }
        const toWebgl = await difference(pages.canvas, shots.canvas, shots.webgl);
        const toHeadless = await difference(pages.canvas, shots.canvas, shots.headless);
        const webglToHeadless = await difference(pages.canvas, shots.webgl, shots.headless);
        t.diagnostic(`${f.name}: canvas-webgl ${JSON.stringify(toWebgl)} canvas-headless ${JSON.stringify(toHeadless)} webgl-headless ${JSON.stringify(webglToHeadless)}`);
        // Measured: a mean of 0.02 to 0.36 and 0.2 % of pixels apart at most, all of it edges a
        // pixel to one side (WebGL and the headless backend differ as much between them); the
        // worst block 13 from the headless picture, 25 from WebGL's (a label's edges). Without
        // tint the result screen's block is 115 apart; with the additive blend drawn as plain
        // alpha the death's burst is 32 from the headless picture.
        for (const [what, d, block] of [['WebGL', toWebgl, 40], ['the headless backend', toHeadless, 20]]) {
          assert.ok(!d.size, `sizes differ: ${d.size}`);
          assert.ok(d.mean < 1 && d.far < 0.005 && d.worstBlock < block,
            `the canvas picture is far from ${what}'s: ${JSON.stringify(d)}`);
        }
      });
    }
    for (const p of Object.values(pages)) {
      assert.deepEqual(p.problems, []);
      await p.context().close();
    }
    fs.rmSync(tmp, { recursive: true, force: true });
  });

  // On a phone held sideways the picture is stretched to the screen's pixels; the parts painted
  // must still make the whole repaint's picture.
  test('a phone\'s stretched canvas painted in parts is the whole repaint', async () => {
    const shots = [], counts = [];
    for (const query of ['', '&repaint=whole']) {
      const context = await soft.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
      const page = await openGame(soft, server.url, { query: `?seed=1&renderer=canvas${query}`, context });
      await holdClock(page);
      await webShot(page, FRAMES[2]);  // every picture has come
      const before = await paintCounts(page);
      shots.push(await webShot(page, FRAMES[2], true));
      counts.push(minus(await paintCounts(page), before));
      assert.deepEqual(page.problems, []);
      if (!query) var judge = page;
      else await context.close();
    }
    fs.writeFileSync(path.join(OUT, 'phone-death-canvas.png'), shots[0]);
    assert.ok(counts[0].partial > FRAMES[2].frames / 2, `few frames were painted in parts: ${JSON.stringify(counts[0])}`);
    const d = await difference(judge, shots[0], shots[1]);
    assert.ok(!d.size && d.mean < 0.02 && d.worstBlock < 3, `the phone's canvas painted in parts is not the whole repaint: ${JSON.stringify(d)}`);
    await judge.context().close();
  });

  // Setting a canvas's size, even to the size it has, clears it (as a lost context does): the
  // next frame must be painted whole, not only what changed.
  test('a canvas cleared by its page is painted whole again', async () => {
    const pages = [];
    for (const query of ['', '&repaint=whole']) {
      const page = await openGame(soft, server.url, { query: `?seed=1&renderer=canvas${query}` });
      await holdClock(page);
      await webShot(page, FRAMES[1]);  // every picture has come
      await webShot(page, FRAMES[1], true);
      pages.push(page);
    }
    const [partial, whole] = pages;
    const before = await paintCounts(partial);
    const shots = [];
    for (const page of pages) {
      await page.evaluate(() => { const c = document.querySelector('#canvas'); c.width = c.width; });
      await page.evaluate(() => Module._hd_web_step(1));
      shots.push(await shoot(page));
    }
    const painted = minus(await paintCounts(partial), before);
    assert.ok(painted.whole >= 1, `no whole frame after the canvas was cleared: ${JSON.stringify(painted)}`);
    const d = await difference(partial, shots[0], shots[1]);
    assert.ok(d.mean < 0.02 && d.worstBlock < 3, `the cleared canvas was painted in parts: ${JSON.stringify(d)}`);
    for (const page of pages) {
      assert.deepEqual(page.problems, []);
      await page.context().close();
    }
  });

  // There a frame clipped to the changed parts costs more than a whole one (5.5 against 3.9 CPU
  // s per s in level play): the GPU keeps no picture for free.
  test('a canvas drawn on the GPU is painted whole every frame', async () => {
    const page = await openGame(browser, server.url, { query: '?seed=1&renderer=canvas' });
    assert.equal(await page.evaluate(() => Module.hdCanvas.paintsInParts), false);
    await holdClock(page);
    await webShot(page, FRAMES[1]);
    const before = await paintCounts(page);
    await webShot(page, FRAMES[1], true);
    const painted = minus(await paintCounts(page), before);
    assert.equal(painted.partial, 0, JSON.stringify(painted));
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });

  test('with WebGL turned off the page draws on the 2D canvas and level 1 is passed', async () => {
    const noGl = await launch(['--disable-webgl', '--disable-3d-apis']);
    try {
      const page = await openGame(noGl, server.url, { query: '?seed=1' });
      assert.deepEqual(await page.evaluate(() => Module.hdRenderer), { name: 'canvas', reason: 'no WebGL' });
      assert.ok(await page.locator('#status').isHidden(), 'the start-up notice still shows');
      await holdClock(page);
      await homeToLevel1(page);
      await followReplay(page, readReplay(path.join(SOURCE, 'tests/replays/level01.replay')));
      const done = await stepUntil(page, (s) => 'level' in s && s.level.resultShown, 600);
      assert.ok(done.level.starCount > 0, JSON.stringify(done.level));
      const pic = await pictureStats(page);
      assert.ok(pic.mean > 12 && pic.colours > 24, `a blank picture: ${JSON.stringify(pic)}`);
      assert.deepEqual(page.problems, []);
    } finally {
      await noGl.close();
    }
  });
});
