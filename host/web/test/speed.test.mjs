// What the page spends on a frame: the canvas holds the art's own pixels (fewer while frames come
// late), and a quiet screen is drawn on every other display frame while its game keeps time.
// Imported by browser.test.mjs.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { launch, missingPart, openGame, serve, state } from './game.mjs';

const why = await missingPart();
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const PHONE = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const buffer = (page) => page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
const paints = (page) => page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._hd_web_paint_counts())));
const drawn = (p) => p.whole + p.partial + p.unchanged;

describe('the cost of a frame', { skip: why || false }, () => {
  let server, soft;
  before(async () => {
    server = await serve();
    soft = await launch(['--disable-gpu']);
  });
  after(async () => {
    await soft?.close();
    server?.stop();
  });

  test('the canvas holds the art\'s pixels; ?resolution=screen the screen\'s', async () => {
    const cases = [
      // A phone held sideways: the canvas fills its 844x390 CSS pixels at 3; the design screen's
      // 640 units of height hold the @2x art unstretched, and the sides go on at that density.
      { view: PHONE, query: '', want: [2770, 1280] },
      { view: PHONE, query: '&resolution=screen', want: [2532, 1170] },
      // A desktop window: 1280x800 at 1 (1.25 px a design unit), the 1x art.
      { view: { viewport: { width: 1280, height: 800 } }, query: '', want: [1024, 640] },
      { view: { viewport: { width: 1280, height: 800 } }, query: '&resolution=screen', want: [1280, 800] },
    ];
    for (const c of cases) {
      const ctx = await soft.newContext(c.view);
      const page = await openGame(soft, server.url, { query: `?seed=1&level=1&renderer=canvas${c.query}`, context: ctx });
      assert.deepEqual(await buffer(page), c.want, `${JSON.stringify(c.view.viewport)}${c.query}`);
      assert.deepEqual(page.problems, []);
      await ctx.close();
    }
  });

  test('frames late on a slow CPU draw the 1x art\'s pixels', async () => {
    const ctx = await soft.newContext(PHONE);
    const page = await openGame(soft, server.url, { query: '?seed=1&survival&renderer=canvas', context: ctx });
    const centre = await page.locator('#canvas').boundingBox();
    const cdp = await ctx.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 10 });
    await page.touchscreen.tap(centre.x + centre.width / 2, centre.y + centre.height / 2);
    await page.waitForFunction(() => Module.hdResolution && Module.hdResolution.lowered, null, { timeout: 30000, polling: 500 });
    assert.deepEqual(await buffer(page), [1385, 640]);  // the whole 844x390 at 1 px a design unit
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    await ctx.close();
  });

  test('a quiet screen is drawn on every other frame, a level in play on every one', async () => {
    const page = await openGame(soft, server.url, { query: '?seed=1&renderer=canvas' });
    await page.waitForLoadState('networkidle');
    const measure = async (page) => {
      const [c0, p0, s0] = [await page.evaluate(() => Module.hdFrameClock.frames), await paints(page), await state(page)];
      const t0 = Date.now();
      await sleep(1500);
      const [c1, p1, s1] = [await page.evaluate(() => Module.hdFrameClock.frames), await paints(page), await state(page)];
      return { frames: c1 - c0, drawn: drawn(p1) - drawn(p0), steps: s1.frame - s0.frame, seconds: (Date.now() - t0) / 1000, scene: s1.scene };
    };
    const home = await measure(page);
    assert.equal(home.scene, 'HomeScene');
    assert.ok(Math.abs(home.drawn - home.frames / 2) <= 2, `home menu: ${home.drawn} of ${home.frames} frames drawn`);
    // Its game time still runs at 60 steps a second (a loaded machine may drop a few).
    assert.ok(home.steps >= home.seconds * 60 * 0.8, `home menu: ${home.steps} steps in ${home.seconds} s`);
    await page.context().close();
    const playing = await openGame(soft, server.url, { query: '?seed=1&level=1&renderer=canvas' });
    await playing.waitForLoadState('networkidle');
    await playing.keyboard.press('Space');
    const level = await measure(playing);
    assert.equal(level.scene, 'GameScene');
    assert.ok(level.drawn >= level.frames - 2, `level play: ${level.drawn} of ${level.frames} frames drawn`);
    await playing.context().close();
  });
});
