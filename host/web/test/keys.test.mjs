// The page worked by the keyboard alone: the game's ring on the buttons, Enter and Space to
// press, Tab kept from the browser while the game has a button for it. Imported by
// browser.test.mjs.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { holdClock, launch, missingPart, openGame, serve, state, step, stepUntil } from './game.mjs';

const why = await missingPart();

describe('the page by keys alone', { skip: why || false }, () => {
  let server, browser;
  before(async () => {
    server = await serve();
    browser = await launch();
  });
  after(async () => {
    await browser?.close();
    server?.stop();
  });

  test('from the home menu into level 1 and its run with keys only', async () => {
    const page = await openGame(browser, server.url, { query: '?seed=1' });
    await holdClock(page);
    await stepUntil(page, (s) => 'home' in s, 120);
    await page.keyboard.press('Tab');
    await step(page, 1);
    assert.equal((await state(page)).focus?.image, 'home-button-play.png', 'Tab did not show the ring on Play');
    const focusedElement = await page.evaluate(() => document.activeElement && document.activeElement.id);
    assert.notEqual(focusedElement, 'fullscreen', 'Tab also moved the browser\'s focus');
    await page.keyboard.press('ArrowUp');
    await step(page, 1);
    assert.equal((await state(page)).focus?.image, 'button-sur.png');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await stepUntil(page, (s) => s.scene === 'SelectLevelScene', 120);
    await step(page, 30);
    assert.equal((await state(page)).focus?.image, 'img-map-block.png');
    await page.keyboard.press('Space');
    const level = await stepUntil(page, (s) => 'level' in s && !s.level.busy, 240);
    assert.equal(level.level.number, 1);
    assert.equal(level.focus, undefined, 'the ring stayed on in the level');
    await page.keyboard.press('Space');
    await step(page, 30);
    assert.equal((await state(page)).level.started, true, 'Space did not start the run');
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });

  test('a gamepad alone: A shows the ring then presses Play, the d-pad moves it, B goes back', async () => {
    const page = await openGame(browser, server.url, {
      query: '?seed=1',
      onPage: (p) => p.addInitScript(() => {
        // One standard pad whose buttons the test holds and lets go.
        const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
        window.testPad = { buttons, axes: [0, 0, 0, 0] };
        const pad = { id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0,
                      buttons, axes: window.testPad.axes };
        navigator.getGamepads = () => [pad, null, null, null];
      }),
    });
    await holdClock(page);
    await stepUntil(page, (s) => 'home' in s, 120);
    const tap = async (button) => {
      await page.evaluate((b) => { window.testPad.buttons[b].pressed = true; window.testPad.buttons[b].value = 1; }, button);
      await page.evaluate(() => Module._hd_web_frame(performance.now()));
      await page.evaluate((b) => { window.testPad.buttons[b].pressed = false; window.testPad.buttons[b].value = 0; }, button);
      await page.evaluate(() => Module._hd_web_frame(performance.now()));
    };
    await tap(0);  // A
    assert.equal((await state(page)).focus?.image, 'home-button-play.png', 'A did not show the ring on Play');
    await tap(12);  // d-pad up
    assert.equal((await state(page)).focus?.image, 'button-sur.png');
    await tap(13);  // d-pad down
    await tap(0);
    await stepUntil(page, (s) => s.scene === 'SelectLevelScene', 120);
    await step(page, 30);
    await tap(1);  // B
    await stepUntil(page, (s) => s.scene === 'HomeScene', 120);
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });
});
