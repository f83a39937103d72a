// The page as a phone's game surface: taps on the black bars, several fingers, the page that
// does not move under them, and the keys once the game has ended. Imported by browser.test.mjs.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { holdClock, launch, missingPart, openGame, serve, state, step, stepUntil } from './game.mjs';

const why = await missingPart();
// A phone held sideways: the picture is 585 by 390 CSS pixels, a 129.5 px bar on each side.
const PHONE = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

describe('the page under a player\'s fingers', { skip: why || false }, () => {
  let server, browser;
  before(async () => {
    server = await serve();
    browser = await launch();
  });
  after(async () => {
    await browser?.close();
    server?.stop();
  });

  const phonePage = async (query) => {
    const ctx = await browser.newContext(PHONE);
    const page = await openGame(browser, server.url, { query, context: ctx });
    await holdClock(page);
    return page;
  };
  // Raw touch points through the DevTools protocol: playwright's touchscreen has one finger.
  const fingers = async (page) => {
    const cdp = await page.context().newCDPSession(page);
    return (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  };

  test('a tap on either side beyond the design screen starts the run and jumps', async () => {
    const page = await phonePage('?survival&seed=1');
    const box = await page.locator('#canvas').boundingBox();
    // The design screen is 585 px wide in the middle; the backdrop fills 129.5 px on each side.
    const side = (box.width - box.height * 1.5) / 2;
    assert.ok(side > 120, `no sides: the canvas is ${box.width}x${box.height}`);
    await stepUntil(page, (s) => 'survival' in s, 60);
    await step(page, 30);
    await page.touchscreen.tap(box.x + side / 2, 200);  // the left side
    await step(page, 60);
    const running = await state(page);
    assert.equal(running.survival.state, 1, 'a tap on the left side did not start the run');
    assert.equal(running.hero.jumpState, 0);
    await page.touchscreen.tap(box.x + box.width - side / 2, 200);  // the right side
    await step(page, 2);
    assert.equal((await state(page)).hero.jumpState, 1, 'a tap on the right side did not jump');
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });

  test('a second finger taps while the first is still down, and the first one\'s lift does nothing', async () => {
    const page = await phonePage('?survival&seed=1');
    const box = await page.locator('#canvas').boundingBox();
    const touch = await fingers(page);
    await stepUntil(page, (s) => 'survival' in s, 60);
    await step(page, 30);
    const a = { x: box.x + 100, y: 200, id: 1 }, b = { x: box.x + box.width - 100, y: 250, id: 2 };
    await touch('touchStart', [a]);  // thumb A starts the run and stays down
    await step(page, 60);
    assert.equal((await state(page)).survival.state, 1);
    await touch('touchStart', [a, b]);  // thumb B presses
    await step(page, 2);
    assert.equal((await state(page)).hero.jumpState, 1, 'the second finger\'s press did not jump');
    await touch('touchEnd', [a]);  // B lifts, A still down
    const landed = await stepUntil(page, (s) => s.hero.jumpState === 0, 240);
    const c = { x: box.x / 2, y: 100, id: 3 };  // a third finger, on the bar, while A is down
    await touch('touchStart', [a, c]);
    await step(page, 2);
    assert.equal((await state(page)).hero.jumpState, 1, 'a third finger\'s press did not jump');
    await touch('touchEnd', [a]);
    await touch('touchEnd', []);
    assert.ok(landed.survival.state === 1);
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });

  test('the whole page is a game surface: no panning, zoom, selection or menus', async () => {
    const page = await phonePage('?seed=1');
    const styles = await page.evaluate(() => ['html', 'body', '#canvas', '#status'].map((sel) => {
      const s = getComputedStyle(document.querySelector(sel));
      return { sel, touchAction: s.touchAction, userSelect: s.userSelect || s.webkitUserSelect, overscroll: s.overscrollBehaviorY };
    }));
    // touch-action holds for what lies inside (the notices); user-select is inherited.
    for (const s of styles) {
      if (s.sel !== '#status') assert.equal(s.touchAction, 'none', `${s.sel} touch-action`);
      assert.equal(s.userSelect, 'none', `${s.sel} user-select`);
    }
    for (const s of styles.slice(0, 2)) assert.equal(s.overscroll, 'none', `${s.sel} overscroll-behavior`);
    // The browser's menus (right click, long press) and a double tap's zoom are refused on the
    // picture and on the bars.
    const refused = await page.evaluate(() => ['#canvas', 'body'].map((sel) => {
      const el = document.querySelector(sel);
      const menu = el.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true }));
      const dbl = el.dispatchEvent(new MouseEvent('dblclick', { bubbles: true, cancelable: true }));
      return { sel, menuShown: menu, zoomed: dbl };
    }));
    for (const r of refused) assert.deepEqual(r, { sel: r.sel, menuShown: false, zoomed: false });
    // A long press on the bar: its touchstart is the game's, so the browser does nothing with it.
    const started = await page.evaluate(() => {
      const t = new Touch({ identifier: 9, target: document.body, clientX: 20, clientY: 200 });
      return document.body.dispatchEvent(new TouchEvent('touchstart', {
        bubbles: true, cancelable: true, touches: [t], changedTouches: [t] }));
    });
    assert.equal(started, false, 'a touch on the bar was left to the browser');
    assert.equal(await page.evaluate(() => window.scrollY + document.scrollingElement.scrollTop), 0);
    await page.context().close();
  });

  test('Space presses the focused "Start again" once the game has ended', async () => {
    const page = await openGame(browser, server.url, { query: '?seed=1' });
    // The packs of the screens one tap away come while the home menu shows; a reload would
    // cancel the one under way, which is no fault of the page.
    await page.waitForLoadState('networkidle');
    await page.keyboard.press('Escape');
    await page.locator('#ended').waitFor({ state: 'visible', timeout: 5000 });
    assert.equal(await page.evaluate(() => document.activeElement.id), 'again');
    const reloaded = page.waitForEvent('load', { timeout: 10000 });
    await page.keyboard.press('Space');
    await reloaded;
    await page.waitForFunction(() => window.Module && Module.firstFrameMs !== undefined, null, { timeout: 60000 });
    assert.equal((await state(page)).running, true);
    // A tap on the button works as well: its touch is the page's, not the game's. Once the
    // downloads are in: a reload would cancel the one under way, which is no fault of the page.
    await page.waitForLoadState('networkidle');
    await page.keyboard.press('Escape');
    await page.locator('#ended').waitFor({ state: 'visible', timeout: 5000 });
    const again = page.waitForEvent('load', { timeout: 10000 });
    await page.locator('#again').click();
    await again;
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });
});
