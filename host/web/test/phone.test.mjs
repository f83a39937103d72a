// The page as an installed phone game: the browser's Back, a hidden tab, buttons under a thumb,
// the vibration at a blow, a link's level against the player's progress, and what the page says
// of itself (search, link previews, screen readers). Imported by browser.test.mjs.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';

import {
  DESIGN, SIM, SOURCE, holdClock, homeToLevel1, launch, missingPart, openGame, pagePoint, serve, state, step,
  stepUntil, waitFirstFrame,
} from './game.mjs';

const why = await missingPart();
const run = promisify(execFile);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// A phone held each way: the design screen is 585 by 390 CSS px with more of the game beside it,
// or 390 by 260 with more above and below; the corner buttons sit at the screen's corners.
const LANDSCAPE = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const PORTRAIT = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
// Screenshots for the people who look at the page's behaviour (not compared by any test).
const SHOTS = path.join(SOURCE, 'shots');

// Headless Chromium keeps every page visible: the page is told it is hidden as a browser tells
// it, by document.hidden and a visibilitychange event.
const setHidden = (page, hidden) => page.evaluate((h) => {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
  document.dispatchEvent(new Event('visibilitychange'));
}, hidden);

// The buttons of a screen as the native simulator lays them out on a surface of the page's
// shape (the same game): image -> box in design units [x, y, width, height].
async function buttonBoxes(commands, viewport) {
  const { stdout } = await run(SIM, ['-e', `surface ${viewport.width} ${viewport.height}; ${commands}; tree`]);
  const out = {};
  const walk = (n) => {
    if (n.type.startsWith('MenuItem') && n.visible && n.image) out[n.image] = n.box;
    for (const c of n.children || []) walk(c);
  };
  walk(JSON.parse(stdout.trim().split('\n').pop()));
  return out;
}

describe('the page as a phone game', { skip: why || false }, () => {
  let server, browser;
  before(async () => {
    server = await serve();
    browser = await launch();
    fs.mkdirSync(SHOTS, { recursive: true });
  });
  after(async () => {
    await browser?.close();
    server?.stop();
  });

  const phonePage = async (query, device = LANDSCAPE, { hold = true, init = null } = {}) => {
    const ctx = await browser.newContext(device);
    if (init) await ctx.addInitScript(init);
    const page = await openGame(browser, server.url, { query, context: ctx });
    if (hold) await holdClock(page);
    return page;
  };
  const tapDesign = async (page, x, y) => {
    const p = await pagePoint(page, x, y);
    await page.touchscreen.tap(p.x, p.y);
  };

  test('Back in a level pauses, Back again resumes; on the home menu Back leaves the page, and Forward comes back to it', async () => {
    const ctx = await browser.newContext(LANDSCAPE);
    const page = await ctx.newPage();
    page.problems = [];
    page.on('pageerror', (e) => page.problems.push(`page error ${e.message}`));
    const before = server.url + 'icons/icon-192.png';  // the page the player came from
    await page.goto(before);
    await page.goto(server.url + '?seed=1');
    await waitFirstFrame(page);
    await holdClock(page);
    await homeToLevel1(page);
    await page.keyboard.press('Space');  // the first tap starts the run
    await step(page, 20);
    const playing = await state(page);
    assert.equal(playing.level.state, 1, JSON.stringify(playing.level));

    await page.goBack();
    const paused = await stepUntil(page, (s) => s.scene === 'PauseMenu', 30);
    assert.equal(new URL(page.url()).origin + '/', server.url, `Back left the game for ${page.url()}`);
    await step(page, 30);
    await page.screenshot({ path: path.join(SHOTS, 'pause-menu-by-back.png') });

    await page.goBack();
    const resumed = await stepUntil(page, (s) => s.scene === 'GameScene', 30);
    assert.ok(resumed.frame > paused.frame);
    assert.equal(resumed.level.number, 1);
    assert.equal(new URL(page.url()).origin + '/', server.url);

    // Back, then the pause menu's way out to the level list; Back there goes home.
    await page.goBack();
    await stepUntil(page, (s) => s.scene === 'PauseMenu', 30);
    await page.keyboard.press('Backspace');  // the game's Back on the pause menu: resume
    await stepUntil(page, (s) => s.scene === 'GameScene', 30);
    await page.goBack();
    await stepUntil(page, (s) => s.scene === 'PauseMenu', 30);
    await step(page, 30);
    await tapDesign(page, 480, 320 - 104);  // "main menu", the lowest of the three
    await stepUntil(page, (s) => s.scene === 'SelectLevelScene' && 'select' in s, 120);
    await page.goBack();
    await stepUntil(page, (s) => s.scene === 'HomeScene' && 'home' in s, 120);
    assert.equal((await state(page)).running, true);

    // On the home menu Back leaves, as an installed app's does; the game did not end itself.
    await page.goBack();
    await page.waitForURL(before, { timeout: 10000 });
    await page.goForward();
    await page.waitForURL((u) => u.origin + '/' === server.url && !u.pathname.includes('icons'), { timeout: 10000 });
    await waitFirstFrame(page);
    const back = await state(page);
    assert.equal(back.running, true);
    assert.deepEqual(page.problems, []);
    await ctx.close();
  });

  test('a hidden tab opens the pause menu at once and suspends the audio; shown again, nothing runs by itself', async () => {
    const page = await phonePage('?seed=1', LANDSCAPE, { hold: false });
    await page.waitForFunction(() => 'home' in JSON.parse(Module.UTF8ToString(Module._hd_web_state())));
    await tapDesign(page, 360, 276);  // Survival, with the home menu's sound on
    await page.waitForFunction(() => 'survival' in JSON.parse(Module.UTF8ToString(Module._hd_web_state())), null,
      { timeout: 10000 });
    // The first tap starts the run: again if it came while the fade still held the touches.
    for (let i = 0; i < 10 && (await state(page)).survival?.state !== 1; ++i) {
      await sleep(300);
      await tapDesign(page, 480, 200);
    }
    await sleep(1500);
    await page.waitForFunction(() => Module.hdAudio.ctx && Module.hdAudio.ctx.state === 'running', null, { timeout: 5000 });

    // Where the run was, read in the same task as the hide: no frame comes between.
    const left = await page.evaluate(() => {
      const before = JSON.parse(Module.UTF8ToString(Module._hd_web_state()));
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
      return { before, after: JSON.parse(Module.UTF8ToString(Module._hd_web_state())) };
    });
    assert.equal(left.before.survival.state, 1, JSON.stringify(left.before.survival));
    assert.equal(left.after.scene, 'PauseMenu', 'the hidden run did not pause');
    await page.waitForFunction(() => Module.hdAudio.ctx.state === 'suspended', null, { timeout: 5000 })
      .catch(async () => assert.fail(`the audio context is ${await page.evaluate(() => Module.hdAudio.ctx.state)} while hidden`));
    await sleep(600);
    const hidden = await state(page);
    assert.equal(hidden.frame, left.after.frame, 'frames ran while hidden');

    await setHidden(page, false);
    const shown = await state(page);
    assert.equal(shown.frame, hidden.frame, 'the frame clock caught up the hidden time');
    await sleep(300);
    const later = await state(page);
    assert.equal(later.scene, 'PauseMenu', 'the run resumed by itself');
    // The menu's own frames only, at the display's pace: 300 ms is some 18 of them, not a burst.
    assert.ok(later.frame - shown.frame <= 30, `${later.frame - shown.frame} frames in 300 ms`);
    await page.screenshot({ path: path.join(SHOTS, 'pause-menu-by-hidden-tab.png') });

    // Resumed by the player: the run goes on from where it was left.
    await holdClock(page);
    await page.keyboard.press('Escape');
    const back = await stepUntil(page, (s) => 'survival' in s, 10);
    // One step's run (at most 500 units a second) since the hide; 300 ms of running is 90 or more.
    assert.ok(back.survival.heroX - left.before.survival.heroX < 20,
      `the hero ran on from ${left.before.survival.heroX} to ${back.survival.heroX}`);
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });

  describe('taps 10 px beside each corner button, and on the screen\'s edge beside it, press the button', () => {
    // Each corner button: the screen it is on, how the simulator reaches that screen, the side
    // of its picture a tap lands 10 px from, and what pressing it does (a run's pause shows once
    // the run is under way). Every one sits at a top
    // corner: the top edge above it is the screen's edge beside it, and so is the side edge at
    // its height, but for the sound switch, whose side has the music switch between.
    const corners = [
      { name: 'the home menu\'s music switch', query: '?seed=1', image: 'button-music.png', sim: 'frames 60',
        ready: (s) => 'home' in s, side: 'below', pressed: (s) => s.home.musicSwitch === false },
      { name: 'the home menu\'s sound switch', query: '?seed=1', image: 'button-sound.png', sim: 'frames 60',
        ready: (s) => 'home' in s, side: 'below', noSideEdge: true, pressed: (s) => s.home.soundSwitch === false },
      { name: 'the level list\'s home', query: '?seed=1&level=50', image: 'button-home.png', sim: 'scene select; frames 60',
        ready: (s) => 'select' in s, side: 'right', settle: 60, pressed: (s) => s.scene === 'HomeScene' },
      { name: 'a level\'s pause', query: '?seed=1&level=1', image: 'img-icon-pause.png', sim: 'scene level 1; frames 60; jump; frames 40',
        ready: (s) => 'level' in s, start: true, side: 'left', pressed: (s) => s.scene === 'PauseMenu' },
      { name: 'the survival run\'s pause', query: '?seed=1&survival', image: 'img-icon-pause.png', sim: 'scene survival; frames 60; jump; frames 40',
        ready: (s) => 'survival' in s, start: true, side: 'below', pressed: (s) => s.scene === 'PauseMenu' },
    ];
    for (const [device, context] of [['landscape', LANDSCAPE], ['portrait', PORTRAIT]]) {
      for (const c of corners) {
        for (const where of ['10 px beside it', 'on the top edge above it', 'on the side edge beside it']) {
          if (c.noSideEdge && where === 'on the side edge beside it') continue;
          test(`${device}: ${c.name}, ${where}`, async () => {
            const page = await phonePage(c.query, context);
            await stepUntil(page, c.ready, 120);
            await step(page, 60);
            if (c.start) {
              await page.keyboard.press('Space');  // the run under way
              await step(page, 40);
            }
            const [x, y, w, h] = (await buttonBoxes(c.sim, context.viewport))[c.image];
            const canvas = await page.locator('#canvas').boundingBox();
            // The picture on the page, in CSS px.
            const topLeft = await pagePoint(page, x, y + h), bottomRight = await pagePoint(page, x + w, y);
            const left = topLeft.x, right = bottomRight.x, top = topLeft.y, bottom = bottomRight.y;
            assert.ok(left >= canvas.x && right <= canvas.x + canvas.width && top >= canvas.y,
              `the button is off the screen: ${left.toFixed(0)}-${right.toFixed(0)} by ${top.toFixed(0)}-${bottom.toFixed(0)}`);
            let px = (left + right) / 2, py = (top + bottom) / 2;
            if (where === '10 px beside it') {
              if (c.side === 'left') px = left - 10;
              else if (c.side === 'right') px = right + 10;
              else py = bottom + 10;
            } else if (where === 'on the top edge above it') {
              py = canvas.y + 1;
            } else {
              // The side of the screen the button is nearer.
              px = px > canvas.x + canvas.width / 2 ? canvas.x + canvas.width - 1 : canvas.x + 1;
            }
            await page.touchscreen.tap(px, py);
            await step(page, 2 + (c.settle || 0));
            const s = await state(page);
            assert.ok(c.pressed(s), `a tap at ${px.toFixed(0)},${py.toFixed(0)} (the picture ${left.toFixed(0)}-${right.toFixed(0)} ` +
              `by ${top.toFixed(0)}-${bottom.toFixed(0)}) did not press it: ${JSON.stringify(s).slice(0, 300)}`);
            assert.deepEqual(page.problems, []);
            await page.context().close();
          });
        }
      }
    }
  });

  describe('a death in a level vibrates while the effects are on', () => {
    // A phone's motor, stubbed: every pattern asked for.
    const motor = () => {
      window.pulses = [];
      Object.defineProperty(navigator, 'vibrate', { configurable: true, value: (p) => { window.pulses.push(p); return true; } });
    };
    for (const effects of [true, false]) {
      test(effects ? 'effects on: one pulse' : 'effects switched off: none', async () => {
        const page = await phonePage('?seed=1', LANDSCAPE, { init: motor });
        await stepUntil(page, (s) => 'home' in s, 120);
        await step(page, 30);
        if (!effects) {
          const [x, y, w, h] = (await buttonBoxes('frames 60', LANDSCAPE.viewport))['button-sound.png'];
          await tapDesign(page, x + w / 2, y + h / 2);
          await step(page, 3);
          assert.equal((await state(page)).home.soundSwitch, false);
        }
        await homeToLevel1(page);
        await page.keyboard.press('Space');  // starts the run; no jump after it, so the hero dies
        const lives = (await state(page)).level.lives;
        await stepUntil(page, (s) => 'level' in s && s.level.lives < lives, 600);
        await step(page, 5);
        assert.deepEqual(await page.evaluate(() => window.pulses), effects ? [150] : []);
        assert.deepEqual(page.problems, []);
        await page.context().close();
      });
    }
  });

  test('?level=50 on a fresh profile opens the level list and says why', async () => {
    const page = await phonePage('?seed=1&level=50');
    const s = await stepUntil(page, (st) => st.scene === 'SelectLevelScene' && 'select' in st, 60);
    assert.equal(s.select.page, 1);
    const line = page.locator('#locked');
    await line.waitFor({ state: 'visible', timeout: 5000 });
    assert.match(await line.textContent(), /Level 50 is not open yet/);
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });

  test('the page names itself for search, link previews and screen readers, and lets the reader zoom', async () => {
    const page = await phonePage('?seed=1');
    const head = await page.evaluate(() => {
      const meta = (sel) => document.querySelector(sel)?.getAttribute('content') || '';
      return {
        description: meta('meta[name="description"]'),
        ogTitle: meta('meta[property="og:title"]'), ogImage: meta('meta[property="og:image"]'),
        ogDescription: meta('meta[property="og:description"]'),
        card: meta('meta[name="twitter:card"]'), cardImage: meta('meta[name="twitter:image"]'),
        viewport: meta('meta[name="viewport"]'),
        canvasName: document.getElementById('canvas').getAttribute('aria-label') || '',
        canvasTouch: getComputedStyle(document.getElementById('canvas')).touchAction,
      };
    });
    assert.ok(head.description.length > 50, head.description);
    assert.ok(head.ogTitle && head.ogDescription, JSON.stringify(head));
    assert.equal(head.card, 'summary_large_image');
    assert.equal(head.cardImage, head.ogImage);
    assert.doesNotMatch(head.viewport, /user-scalable\s*=\s*no|maximum-scale/);
    assert.ok(head.canvasName.length > 5);
    assert.equal(head.canvasTouch, 'none', 'the game surface must refuse the browser\'s gestures itself');
    const preview = await page.request.get(new URL(head.ogImage, server.url).href);
    assert.equal(preview.status(), 200);
    assert.equal(preview.headers()['content-type'], 'image/png');
    assert.ok((await preview.body()).length > 10000, 'the preview picture is empty');
    await page.context().close();
  });

  test('the page\'s own buttons: a finger\'s size, readable, and "Share this run" clear of the portrait message', async () => {
    const page = await phonePage('?seed=1', PORTRAIT);
    const boxes = await page.evaluate(() => {
      const share = document.getElementById('share');
      share.hidden = false;  // as after a pass
      const box = (el) => { const r = el.getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height }; };
      return { share: box(share), turn: box(document.getElementById('turn')) };
    });
    const apart = boxes.share.y >= boxes.turn.y + boxes.turn.h || boxes.turn.y >= boxes.share.y + boxes.share.h ||
      boxes.share.x >= boxes.turn.x + boxes.turn.w || boxes.turn.x >= boxes.share.x + boxes.share.w;
    assert.ok(apart, `"Share this run" covers the message: ${JSON.stringify(boxes)}`);
    assert.ok(boxes.share.w >= 48 && boxes.share.h >= 48, JSON.stringify(boxes.share));
    await page.context().close();

    // The desktop's full-screen button over the sky's lightest: its text stays readable.
    const mouseOnly = await browser.newContext({ viewport: DESIGN });
    const desk = await openGame(browser, server.url, { query: '?seed=1', context: mouseOnly });
    const look = await desk.evaluate(() => {
      const b = document.getElementById('fullscreen');
      const s = getComputedStyle(b);
      const r = b.getBoundingClientRect();
      return { hidden: b.hidden, background: s.backgroundColor, color: s.color, w: r.width, h: r.height };
    });
    assert.equal(look.hidden, false);
    assert.ok(look.w >= 48 && look.h >= 48, JSON.stringify(look));
    const rgba = (t) => (t.match(/[\d.]+/g) || []).map(Number);
    const [br, bg, bb, ba = 1] = rgba(look.background);
    const over = (c, sky) => c * ba + sky * (1 - ba);
    const lum = (rgb) => {
      const l = rgb.map((v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; });
      return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2];
    };
    const under = lum([over(br, 255), over(bg, 255), over(bb, 255)]);  // over white, brighter than any sky
    const text = lum(rgba(look.color).slice(0, 3));
    const ratio = (Math.max(under, text) + 0.05) / (Math.min(under, text) + 0.05);
    assert.ok(ratio >= 4.5, `the full-screen button's text is ${ratio.toFixed(2)}:1 (${JSON.stringify(look)})`);
    await desk.context().close();
  });
});
