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
