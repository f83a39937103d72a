// Motion on displays of any rate: the page's requestAnimationFrame is replaced by one the test
// calls at the times of a 60, 90, 120 or 144 Hz display, and the hero, running on the flat of
// level 1, must be drawn the same distance further on in every frame. Imported by
// browser.test.mjs.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { launch, missingPart, openGame, serve, state } from './game.mjs';

const why = await missingPart();

// Until window.hdFrames.take() is called the page gets the browser's own frames; from then on
// frames come only from hdFrames.show(ms), at the times the test gives.
function emulateAnimationFrames() {
  const real = window.requestAnimationFrame.bind(window);
  let queued = [];
  let taken = false;
  window.requestAnimationFrame = (cb) => {
    if (!taken) return real(cb);
    queued.push(cb);
    return queued.length;
  };
  window.hdFrames = {
    take() { taken = true; },
    show(ms) {
      const run = queued;
      queued = [];
      for (const cb of run) cb(ms);
    },
  };
}

describe('motion drawn between steps', { skip: why || false }, () => {
  let server, browser;
  before(async () => {
    server = await serve();
    browser = await launch();
  });
  after(async () => {
    await browser?.close();
    server?.stop();
  });

  test('the hero advances by the same amount every frame at 60, 90, 120 and 144 Hz', async (t) => {
    for (const hz of [60, 90, 120, 144]) {
      await t.test(`${hz} Hz`, async () => {
        const ctx = await browser.newContext({ viewport: { width: 960, height: 640 }, deviceScaleFactor: 1 });
        await ctx.addInitScript(emulateAnimationFrames);
        const page = await openGame(browser, server.url, { query: '?seed=1&level=1', context: ctx });
        assert.equal((await state(page)).scene, 'GameScene');
        // The level's pictures may still be on their way, and the game waits for them: they must
        // all be in, and the game stepping, before the test takes its frames over.
        await page.waitForLoadState('networkidle');
        await page.waitForFunction(() => JSON.parse(Module.UTF8ToString(Module._hd_web_state())).frame > 30, null,
          { timeout: 30000 });
        // Packs that came just before the network went quiet are still being checked, unpacked
        // and decoded, and the game holds its steps meanwhile; the frames taken over below run
        // in one task, which those could never finish in. Half a second of steps says all is in.
        const since = (await state(page)).frame;
        await page.waitForFunction((f) => JSON.parse(Module.UTF8ToString(Module._hd_web_state())).frame > f + 30,
          since, { timeout: 30000 });
        // The browser's frames end at one of its own times; ours go on from a little after it.
        const xs = await page.evaluate(async (rate) => {
          window.hdFrames.take();
          await new Promise((r) => setTimeout(r, 100));  // the last real frame has run
          const start = performance.now() + 1000;
          const at = (k) => start + (k * 1000) / rate;
          window.hdFrames.show(at(0));
          window.dispatchEvent(new KeyboardEvent('keydown', { code: 'Space', key: ' ', bubbles: true }));
          window.dispatchEvent(new KeyboardEvent('keyup', { code: 'Space', key: ' ', bubbles: true }));
          const out = [];
          // Half a second of running: he meets no brick before the first jump of level 1's replay.
          for (let k = 1; k <= rate / 2; ++k) {
            window.hdFrames.show(at(k));
            out.push(Module._hd_web_hero_drawn_x());
          }
          return out;
        }, hz);
        const after = await state(page);
        const moving = xs.slice(Math.ceil(hz / 15));  // from a few steps after the tap that starts the run
        const expected = 200 / hz;  // he runs 200 units a second
        for (let i = 1; i < moving.length; ++i) {
          const advance = moving[i] - moving[i - 1];
          assert.ok(Math.abs(advance - expected) <= expected * 0.1,
            `frame ${i}: ${advance.toFixed(3)} units, not ${expected.toFixed(3)}; all: ${xs.map((x) => x.toFixed(2))}; ${JSON.stringify(after).slice(0, 600)}`);
        }
        await ctx.close();
      });
    }
  });
});

// Where the canvas shows each frame by itself (a desynchronized canvas drawn in memory, as in
// --disable-gpu Chromium), the page's frames come from timers on the display's grid instead of
// requestAnimationFrame; elsewhere, or with ?pacing=raf, from animation frames.
describe('frames on timers', { skip: why || false }, () => {
  let server, soft, gpu;
  before(async () => {
    server = await serve();
    soft = await launch(['--disable-gpu']);
    gpu = await launch();
  });
  after(async () => {
    await soft?.close();
    await gpu?.close();
    server?.stop();
  });
  const clock = (page) => page.evaluate(() => ({ ...Module.hdFrameClock }));
  const onTimers = (page) => page.waitForFunction(() => Module.hdFrameClock.pacing === 'timers', null, { timeout: 10000 });

  test('on a canvas in memory: one frame a display period, drawn on the grid, the hero even', async () => {
    const page = await openGame(soft, server.url, { query: '?seed=1&level=1&renderer=canvas' });
    await page.waitForLoadState('networkidle');
    await onTimers(page);
    const c = await clock(page);
    assert.ok(Math.abs(c.period - 1000 / 60) < 0.5, `period ${c.period} ms`);
    // Each call of the frame, with the hero where it was drawn, over a second and a half of running.
    const frames = await page.evaluate(async () => {
      const out = [];
      const frame = Module._hd_web_frame;
      Module._hd_web_frame = (ms) => {
        const going = frame(ms);
        out.push({ ms, late: performance.now() - ms, x: Module._hd_web_hero_drawn_x() });
        return going;
      };
      window.dispatchEvent(new KeyboardEvent('keydown', { code: 'Space', key: ' ', bubbles: true }));
      window.dispatchEvent(new KeyboardEvent('keyup', { code: 'Space', key: ' ', bubbles: true }));
      await new Promise((r) => setTimeout(r, 1500));
      Module._hd_web_frame = frame;
      return out;
    });
    const s = await state(page);
    assert.equal(s.scene, 'GameScene');
    // 90 at 60 Hz; a busy machine may make a timer late by a period or more, skipping a frame.
    assert.ok(frames.length >= 70 && frames.length <= 95, `${frames.length} frames in 1.5 s`);
    // Frame times a period apart (a late timer skips to the frame due, never draws one twice),
    // each drawn after its time and before the next one's.
    for (let i = 1; i < frames.length; ++i) {
      const periods = (frames[i].ms - frames[i - 1].ms) / c.period;
      assert.ok(Math.abs(periods - Math.round(periods)) < 0.01 && Math.round(periods) >= 1, `frame ${i}: ${periods} periods after the last`);
    }
    const onTime = frames.filter((f) => f.late >= 0 && f.late < c.period).length;
    assert.ok(onTime >= frames.length * 0.8, `${onTime} of ${frames.length} frames within their period: ${frames.map((f) => f.late.toFixed(1))}`);
    // The hero on the flat, from a few steps after the tap that starts the run: 200 units a second.
    const xs = frames.slice(8, 60).map((f) => f.x);
    for (let i = 1; i < xs.length; ++i) {
      const advance = (xs[i] - xs[i - 1]) / Math.round((frames[8 + i].ms - frames[7 + i].ms) / c.period);
      assert.ok(Math.abs(advance - 200 / 60) <= (200 / 60) * 0.1, `frame ${i}: ${advance.toFixed(3)} units; all ${xs.map((x) => x.toFixed(2))}`);
    }
    assert.ok(s.frame > 60, `the game stepped: ${s.frame}`);
    await page.context().close();
  });

  test('a hidden page goes back to animation frames, and to timers when it shows again', async () => {
    const page = await openGame(soft, server.url, { query: '?seed=1&level=1&renderer=canvas' });
    await onTimers(page);
    await page.evaluate(() => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await page.waitForFunction(() => Module.hdFrameClock.pacing === 'animation-frames', null, { timeout: 5000 });
    assert.equal(await page.evaluate(() => Module._hd_web_paused()), 1);
    await page.evaluate(() => {
      delete document.hidden;
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await onTimers(page);
    assert.equal(await page.evaluate(() => Module._hd_web_paused()), 0);
    await page.context().close();
  });

  test('animation frames with ?pacing=raf, with WebGL and on a canvas the GPU draws', async () => {
    for (const [browser, query] of [[soft, 'renderer=canvas&pacing=raf'], [gpu, 'renderer=webgl'], [gpu, 'renderer=canvas']]) {
      const page = await openGame(browser, server.url, { query: `?seed=1&level=1&${query}` });
      const before = await state(page);
      await new Promise((r) => setTimeout(r, 1500));
      const c = await clock(page);
      assert.equal(c.pacing, 'animation-frames', query);
      assert.ok((await state(page)).frame > before.frame + 30, `${query}: the game steps`);
      await page.context().close();
    }
  });
});
