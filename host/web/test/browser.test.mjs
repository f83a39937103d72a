// The web build played in Debian's Chromium: loading, input, sound, the hidden page, saved
// progress, a lost WebGL context, and every stored replay against the native simulator.
// Run by ./hopdash test (host/web/web.sh --test). When Chromium or the build is missing it says
// why and skips.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';

import {
  SIM, SOURCE, followReplay, holdClock, homeToLevel1, launch, missingPart, openGame, pagePoint, pictureStats,
  readReplay, serve, state, step, stepUntil, store, waitFirstFrame,
} from './game.mjs';

const run = promisify(execFile);
const why = await missingPart();
if (why) console.log(`# browser test skipped: ${why}`);

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

describe('the game in Chromium', { skip: why || false }, () => {
  let server, browser;
  before(async () => {
    server = await serve();
    browser = await launch();
  });
  after(async () => {
    await browser?.close();
    server?.stop();
  });

  const notBlack = (pic) => {
    assert.ok(pic.mean > 12 && pic.colours > 24, `a blank picture: ${JSON.stringify(pic)}`);
  };

  test('loads with no missing asset, home music set and a picture drawn', async () => {
    const page = await openGame(browser, server.url, { query: '?seed=1' });
    await sleep(500);
    const s = await state(page);
    assert.equal(s.scene, 'HomeScene');
    assert.deepEqual(s.missingAssets, []);
    assert.equal(s.music.track, 'home.mp3');
    assert.equal(s.music.playing, true);
    assert.equal(await page.evaluate(() => Module.hdAudio.music && Module.hdAudio.music.path), '/Resources/home.mp3');
    notBlack(await pictureStats(page));
    assert.ok(await page.locator('#status').isHidden(), 'the loading notice still shows');
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });

  test('the canvas fills any page, no bars', async (t) => {
    const pages = [
      { name: 'the design size', width: 960, height: 640 },
      { name: 'a wide window', width: 1400, height: 600 },
      { name: 'a phone in landscape', width: 844, height: 390 },
      { name: 'a phone upright', width: 390, height: 844 },
    ];
    const ctx = await browser.newContext({ viewport: pages[0], hasTouch: true });
    const page = await openGame(browser, server.url, { context: ctx });
    for (const v of pages) {
      await t.test(v.name, async () => {
        await page.setViewportSize({ width: v.width, height: v.height });
        await sleep(100);
        const box = await page.locator('#canvas').boundingBox();
        // The whole page: the game shows its design screen whole and its backdrop beside it.
        assert.ok(Math.abs(box.width - v.width) < 1 && Math.abs(box.height - v.height) < 1, `${box.width}x${box.height}`);
        assert.ok(Math.abs(box.x) < 1 && Math.abs(box.y) < 1);
        // The drawing buffer follows (at the page's resize event, late on a busy machine), so
        // taps land where the picture is.
        await page.waitForFunction((b) => Math.abs(Module.canvas.width - b.width) <= 1 && Math.abs(Module.canvas.height - b.height) <= 1,
          box, { timeout: 3000 }).catch(() => {});
        const buffer = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
        assert.ok(Math.abs(buffer[0] - box.width) <= 1 && Math.abs(buffer[1] - box.height) <= 1, String(buffer));
      });
    }
    await ctx.close();
  });

  test('a click on play, a finger on level 1, then Space starts the run and the hero moves', async () => {
    const page = await openGame(browser, server.url, { query: '?seed=1' });
    await holdClock(page);
    const inLevel = await homeToLevel1(page);
    assert.equal(inLevel.level.number, 1);
    // The click was the page's first gesture: the browser lets sound start from it.
    assert.equal(await page.evaluate(() => Module.hdAudio.ctx.state), 'running');
    // Both buses at the game's volumes with the engine's headroom, as the desktop mixer has them.
    assert.deepEqual(await page.evaluate(() => [Module.hdAudio.musicGain.gain.value, Module.hdAudio.effectsGain.gain.value]),
                     [76 / 128, 76 / 128]);
    const waiting = await stepUntil(page, (s) => s.scene === 'GameScene' && !s.level.busy, 240);
    assert.equal(waiting.level.started, false);
    await step(page, 30);
    const still = await state(page);
    assert.equal(still.hero.x, waiting.hero.x, 'the hero set off before Space');
    await page.keyboard.press('Space');
    await step(page, 60);
    const going = await state(page);
    assert.equal(going.level.started, true);
    assert.ok(going.hero.x > waiting.hero.x + 50, `hero at ${going.hero.x}, from ${waiting.hero.x}`);
    notBlack(await pictureStats(page));
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });

  // A running audio context renders on a thread of its own whether anything sounds or not.
  test('no audio context runs while both sound switches are off', async (t) => {
    await t.test('a level opened from a link on a fresh profile (both still off)', async () => {
      const page = await openGame(browser, server.url, { query: '?seed=1&level=1' });
      for (let i = 0; i < 3; ++i) {
        await page.keyboard.press('Space');
        await sleep(300);
      }
      const s = await state(page);
      assert.equal(s.scene, 'GameScene');
      assert.equal(s.level.started, true);
      assert.equal(await page.evaluate(() => Module.hdAudio.ctx), null, 'a context was made with nothing to sound');
      assert.deepEqual(page.problems, []);
      await page.context().close();
    });

    await t.test('both switched off on the home menu, then music on again', async () => {
      const page = await openGame(browser, server.url, { query: '?seed=1' });
      await holdClock(page);
      await stepUntil(page, (s) => 'home' in s, 120);
      const audio = () => page.evaluate(() => ({ state: Module.hdAudio.ctx && Module.hdAudio.ctx.state,
                                                  music: !!(Module.hdAudio.music && Module.hdAudio.music.source) }));
      const tapSwitch = async (x) => {
        const p = await pagePoint(page, x, 600);
        await page.mouse.click(p.x, p.y);
        await step(page, 3);
      };
      await page.keyboard.press('Shift');  // the gesture that lets sound start
      await step(page, 3);
      await page.waitForFunction(() => Module.hdAudio.music && Module.hdAudio.music.source, null, { timeout: 10000 });
      assert.deepEqual(await audio(), { state: 'running', music: true });

      await tapSwitch(820);  // effects
      await tapSwitch(900);  // music
      const off = await store(page);
      assert.deepEqual([off.keyGameSoundEffect, off.keyGameSoundMusic], [false, false], JSON.stringify(off));
      await page.waitForFunction(() => Module.hdAudio.ctx.state === 'suspended', null, { timeout: 5000 })
        .catch(async () => assert.fail(`still ${JSON.stringify(await audio())} with both switches off`));

      await tapSwitch(900);
      await page.waitForFunction(() => Module.hdAudio.ctx.state === 'running' && Module.hdAudio.music && Module.hdAudio.music.source,
        null, { timeout: 5000 }).catch(async () => assert.fail(`music on, but ${JSON.stringify(await audio())}`));
      assert.deepEqual(page.problems, []);
      await page.context().close();
    });
  });

  test('a hidden page stops its frames and pauses the music; shown again, both go on', async () => {
    const page = await openGame(browser, server.url, { query: '?seed=1' });
    await page.keyboard.press('Shift');  // a gesture, so the browser lets the music sound
    await page.waitForFunction(() => Module.hdAudio.music && Module.hdAudio.music.source, null, { timeout: 10000 });
    // Headless Chromium keeps every page visible: the page is told it is hidden as a browser
    // tells it, by document.hidden and a visibilitychange event.
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);

    await sleep(800);
    await setHidden(true);
    const hiddenAt = await state(page);
    const stoppedAt = await page.evaluate(() => Module.hdAudio.music.offset);
    assert.ok(stoppedAt > 0.3, `the music was paused at ${stoppedAt} s`);
    await sleep(500);
    const later = await state(page);
    assert.equal(later.frame, hiddenAt.frame, 'frames went on while hidden');
    assert.equal(later.animating, false);
    assert.equal(later.music.paused, true);
    assert.deepEqual(await page.evaluate(() => [Module.hdAudio.music.paused, !!Module.hdAudio.music.source]), [true, false]);

    await setHidden(false);
    await sleep(500);
    const shown = await state(page);
    assert.ok(shown.frame > later.frame + 5, `frames did not go on (${later.frame} -> ${shown.frame})`);
    assert.equal(shown.music.paused, false);
    await page.waitForFunction(() => !Module.hdAudio.music.paused && Module.hdAudio.music.source, null, { timeout: 5000 });
    // Where it stopped, not from the top.
    const resumedAt = await page.evaluate(() => Module.hdAudio.position(Module.hdAudio.music));
    assert.ok(resumedAt >= stoppedAt && resumedAt < stoppedAt + 1, `resumed at ${resumedAt} s, paused at ${stoppedAt} s`);
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });

  test('a level passed is still passed after a reload', async () => {
    const ctx = await browser.newContext({ viewport: { width: 960, height: 640 }, hasTouch: true });
    const page = await openGame(browser, server.url, { query: '?seed=1', context: ctx });
    const fresh = await store(page);
    await holdClock(page);
    await homeToLevel1(page);
    await followReplay(page, readReplay(path.join(SOURCE, 'tests/replays/level01.replay')));
    const done = await stepUntil(page, (s) => 'level' in s && s.level.resultShown, 600);
    assert.ok(done.level.starCount > 0, JSON.stringify(done.level));
    const passed = await store(page);
    assert.notDeepEqual(passed, fresh, 'passing level 1 stored nothing');

    await page.reload();
    await waitFirstFrame(page);
    // Each start of the game is counted; everything else is as it was.
    assert.deepEqual(await store(page), { ...passed, keyGamePlayTotal: passed.keyGamePlayTotal + 1 });
    assert.equal(await page.evaluate(() => localStorage.length > 0), true);
    assert.deepEqual(page.problems, []);
    await ctx.close();
  });

  // Two tabs of one browser share localStorage: each save merges what the other stored, so no
  // star goes down and no level relocks because of the other tab.
  describe('two tabs', () => {
    const level1 = readReplay(path.join(SOURCE, 'tests/replays/level01.replay'));
    const level2 = readReplay(path.join(SOURCE, 'tests/replays/level02.replay'));
    const passLevel1 = async (page) => {
      await holdClock(page);
      await homeToLevel1(page);
      await followReplay(page, level1);
      return stepUntil(page, (s) => 'level' in s && s.level.resultShown, 600);
    };
    // Level 2 opened directly (?level=2): its first tap is the replay's frame 0.
    const passLevel2 = async (page) => {
      await holdClock(page);
      await stepUntil(page, (s) => 'level' in s, 60);
      for (const tap of level2.taps.filter((f) => f < 1)) await page.keyboard.press('Space');
      await followReplay(page, level2);
      return stepUntil(page, (s) => 'level' in s && s.level.resultShown, 600);
    };
    const goHome = async (page) => {
      await page.keyboard.press('Escape');  // the result screen's Back: the level list
      await stepUntil(page, (s) => s.scene === 'SelectLevelScene', 300);
      await page.keyboard.press('Escape');
      return stepUntil(page, (s) => s.scene === 'HomeScene', 300);
    };
    const reloaded = async (ctx) => {
      const page = await openGame(browser, server.url, { query: '?seed=1', context: ctx });
      const s = await store(page);
      await page.close();
      return s;
    };

    test('A passes level 1, B passes level 2, then A goes home: both passes stay', async () => {
      const ctx = await browser.newContext({ viewport: { width: 960, height: 640 }, hasTouch: true });
      const a = await openGame(browser, server.url, { query: '?seed=1', context: ctx });
      assert.ok((await passLevel1(a)).level.starCount > 0);
      const b = await openGame(browser, server.url, { query: '?seed=1&level=2', context: ctx });
      const passed = await passLevel2(b);
      assert.equal(passed.level.starCount, 5, JSON.stringify(passed.level));
      await goHome(a);
      const s = await reloaded(ctx);
      assert.ok(s.star1 > 0, JSON.stringify(s));
      assert.equal(s.star2, 5, JSON.stringify(s));
      assert.equal(s.lock2, 1);
      assert.equal(s.lock3, 1, 'level 3 relocked');
      assert.deepEqual([...a.problems, ...b.problems], []);
      await ctx.close();
    });

    test('both open, A passes level 1, B only visits the level list: the pass stays', async () => {
      const ctx = await browser.newContext({ viewport: { width: 960, height: 640 }, hasTouch: true });
      const a = await openGame(browser, server.url, { query: '?seed=1', context: ctx });
      const b = await openGame(browser, server.url, { query: '?seed=1', context: ctx });
      const passed = await passLevel1(a);
      await holdClock(b);
      const play = await pagePoint(b, 300, 176);
      await b.mouse.click(play.x, play.y);
      await stepUntil(b, (s) => s.scene === 'SelectLevelScene', 120);
      // B heard A's save (the storage event): its list counts A's stars.
      assert.equal((await stepUntil(b, (s) => 'select' in s, 60)).select.starTotal, passed.level.starCount);
      await b.keyboard.press('Escape');
      await stepUntil(b, (s) => s.scene === 'HomeScene', 300);
      const s = await reloaded(ctx);
      assert.equal(s.star1, passed.level.starCount, JSON.stringify(s));
      assert.equal(s.lock2, 1);
      await ctx.close();
    });
  });

  // localStorage that refuses every save: the page says so once, visibly, and the game plays on.
  for (const name of ['QuotaExceededError', 'SecurityError']) {
    test(`storage refusing saves (${name}) is shown once and the game plays on`, async () => {
      const ctx = await browser.newContext({ viewport: { width: 960, height: 640 }, hasTouch: true });
      await ctx.addInitScript((errorName) => {
        Storage.prototype.setItem = function () { throw new DOMException('refused', errorName); };
      }, name);
      const page = await openGame(browser, server.url, { query: '?seed=1', context: ctx });
      const notice = page.locator('#nosave');
      await notice.waitFor({ state: 'visible', timeout: 5000 });
      assert.match(await notice.innerText(), /cannot be kept/);
      assert.equal(await page.evaluate(() => Module.storageRefused), name);
      const done = await (async () => {
        await holdClock(page);
        await homeToLevel1(page);
        await followReplay(page, readReplay(path.join(SOURCE, 'tests/replays/level01.replay')));
        return stepUntil(page, (s) => 'level' in s && s.level.resultShown, 600);
      })();
      assert.ok(done.level.starCount > 0, 'the game did not play on');
      assert.ok((await store(page)).star1 > 0, 'this visit keeps its stars in memory');
      // Said once: the notice is the only one, and no page error came of it.
      assert.equal(await page.locator('#nosave').count(), 1);
      assert.deepEqual(page.problems, []);
      await ctx.close();
    });
  }

  test('Back on the home menu ends the game, and the page offers a new start', async () => {
    const page = await openGame(browser, server.url, { query: '?seed=1' });
    assert.ok(await page.locator('#ended').isHidden());
    await page.keyboard.press('Escape');
    await page.locator('#ended').waitFor({ state: 'visible', timeout: 5000 });
    const s = await state(page);
    assert.equal(s.running, false);
    await page.locator('#again').click();
    await waitFirstFrame(page);
    assert.equal((await state(page)).running, true);
    assert.ok(await page.locator('#ended').isHidden());
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });

  test('a lost and restored WebGL context draws again', async () => {
    // Here WebGL is SwiftShader, so the page would draw on the 2D canvas unless asked.
    const page = await openGame(browser, server.url, { query: '?seed=1&renderer=webgl' });
    await sleep(300);
    const before = await pictureStats(page);
    notBlack(before);
    await page.evaluate(() => {
      window.loseContext = Module.canvas.getContext('webgl').getExtension('WEBGL_lose_context');
      window.loseContext.loseContext();
    });
    await sleep(300);
    assert.equal(await page.evaluate(() => Module.canvas.getContext('webgl').isContextLost()), true);
    const during = await state(page);
    await page.evaluate(() => window.loseContext.restoreContext());
    await sleep(600);
    const after = await state(page);
    assert.ok(after.frame > during.frame, 'the game stopped with its context');
    const again = await pictureStats(page);
    notBlack(again);
    // The same menu as before, not a picture with its textures gone.
    assert.ok(Math.abs(again.mean - before.mean) < before.mean * 0.15, `${JSON.stringify(before)} -> ${JSON.stringify(again)}`);
    assert.deepEqual(after.missingAssets, []);
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });

  test('each stored replay ends in the native simulator\'s state line', async (t) => {
    const dir = path.join(SOURCE, 'tests/replays');
    const files = fs.readdirSync(dir).filter((f) => f.endsWith('.replay')).sort();
    assert.ok(files.length > 0);
    // The native runs go on beside the page's.
    const native = new Map(files.map((f) => [f, run(SIM, ['--replay', path.join(dir, f)], { maxBuffer: 1 << 24 })]));
    const page = await openGame(browser, server.url, { query: '?seed=1' });
    await holdClock(page);
    for (const f of files) {
      await t.test(f, async () => {
        const text = fs.readFileSync(path.join(dir, f), 'utf8');
        const web = JSON.parse(await page.evaluate((r) => Module.ccall('hd_web_replay', 'string', ['string'], [r]), text));
        const { stdout } = await native.get(f);
        const lines = stdout.trim().split('\n');
        assert.deepEqual(web, JSON.parse(lines[lines.length - 1]));
      });
    }
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });
});
import './input.test.mjs';  // the page under a player's fingers
import './pictures.test.mjs';  // the 2D canvas against WebGL and the native pictures
import './runs.test.mjs';  // kept runs, shared links and watching them
import './storage.test.mjs';  // storage refusing writes for a while, and foreign keys flooding it
import './publish.test.mjs';  // the published site's links
import './loading.test.mjs';  // loading, its failures, offline and installability
import './caching.test.mjs';  // kept files checked, new releases, the page's scripts missing
import './motion.test.mjs';  // motion on displays of any rate
import './keys.test.mjs';  // the menus by keys alone
import './phone.test.mjs';  // Back, a hidden tab, thumbs, vibration, a link's level, the page's metadata
import './speed.test.mjs';  // what a frame costs: the canvas's pixels, quiet screens
