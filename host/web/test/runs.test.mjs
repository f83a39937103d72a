// Kept and shared runs in the page: a run played through the page is kept and plays again to
// the same end; its link plays in a second browser context (a watch on a store of its own, the
// player's storage untouched) and in the desktop game; a damaged, oversized or old-version link
// is refused with its reason and writes nothing. Imported by browser.test.mjs.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

import {
  SIM, SOURCE, WEB_DIR, followReplay, holdClock, homeToLevel1, launch, missingPart, openGame, readReplay, serve, state,
  step, stepUntil,
} from './game.mjs';

const run = promisify(execFile);
const why = await missingPart();
const DESKTOP = path.join(SOURCE, 'build/hopdash_desktop');
const SHOTS = path.join(WEB_DIR, 'shots');

// The link format of common/ReplayLink.h written again here, to make links the game would
// not: another format or rules version, with a good check.
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) {
    c ^= b;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  }
  return (c ^ 0xffffffff) >>> 0;
}
function payload({ format = 1, rules, seed, level, frames, taps }) {
  const bytes = [];
  const varint = (v) => {
    let n = BigInt(v);
    while (n >= 0x80n) { bytes.push(Number(n & 0x7fn) | 0x80); n >>= 7n; }
    bytes.push(Number(n));
  };
  [format, rules, seed, level, frames, taps.length].forEach(varint);
  taps.forEach((t, i) => varint(t - (i ? taps[i - 1] : 0)));
  const check = crc32(bytes);
  bytes.push(check >>> 24, (check >>> 16) & 255, (check >>> 8) & 255, check & 255);
  return Buffer.from(bytes).toString('base64url');
}

async function keptRuns(page) { return page.evaluate(() => Module.keptRuns); }
async function storageKeys(page) { return page.evaluate(() => Object.keys(localStorage).sort()); }
async function noticeText(page) { return page.locator('#runtext').textContent(); }
const pick = (s) => ({ level: s.level, hero: s.hero });

describe('kept and shared runs', { skip: why || false }, () => {
  let server, browser;
  let live, kept;  // the run played in the first test, as the page kept it
  before(async () => {
    server = await serve();
    browser = await launch();
    fs.mkdirSync(SHOTS, { recursive: true });
  });
  after(async () => {
    await browser?.close();
    server?.stop();
  });

  test('a level played through the page is kept and replays to the same end', async () => {
    const page = await openGame(browser, server.url, { query: '?seed=1' });
    await holdClock(page);
    await homeToLevel1(page);  // through the home menu and a fade, as a player comes
    await followReplay(page, readReplay(path.join(SOURCE, 'tests/replays/level01.replay')));
    for (let i = 0; i < 600 && (await keptRuns(page)).length === 0; ++i) await step(page);
    const runs = await keptRuns(page);
    assert.equal(runs.length, 1, 'no run kept');
    [kept] = runs;
    live = await state(page);
    assert.equal(kept.summary, 'level 1, passed with 5 stars');
    assert.match(kept.link, /^[A-Za-z0-9_-]{20,60}$/);
    assert.ok(await page.locator('#share').isVisible(), 'no share offer after a pass');
    const stored = await page.evaluate(() => localStorage.getItem('hopdash-runs:level01-best.replay'));
    assert.equal(stored, kept.replay, 'the best pass is not in the page storage');

    await page.locator('#share').click();
    assert.equal(await page.locator('#runlink').inputValue(), `${server.url}#run=${kept.link}`);
    await page.screenshot({ path: path.join(SHOTS, 'share.png') });

    const file = path.join(os.tmpdir(), `hopdash-kept-${process.pid}.replay`);
    fs.writeFileSync(file, kept.replay);
    const native = JSON.parse((await run(SIM, ['--replay', file])).stdout.trim().split('\n').pop());
    fs.rmSync(file);
    assert.deepEqual(pick(native), pick(live), 'the native simulator plays the kept run otherwise');
    const again = JSON.parse(await page.evaluate((r) => Module.ccall('hd_web_replay', 'string', ['string'], [r]), kept.replay));
    assert.deepEqual(pick(again), pick(live), 'the page plays the kept run otherwise');
    await page.context().close();
  });

  test('its link plays in a second context, on a store of its own, and in the desktop game', async () => {
    assert.ok(kept, 'the first test kept no run');
    const link = `${server.url}#run=${kept.link}`;
    // Opened as a phone opens a shared link: touch, three pixels a point, held sideways.
    const phone = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true,
                                             isMobile: true });
    const page = await openGame(browser, link, { context: phone });
    await holdClock(page);
    await page.waitForFunction(() => Module.watch && Module.watch.started, null, { timeout: 30000 });
    const started = await page.evaluate(() => Module.watch.started);
    assert.deepEqual(started, { what: 'level 1', frames: Number(kept.replay.match(/^frames (\d+)/m)[1]), level: 1 });
    assert.ok(await page.locator('#watchbar').isVisible());
    await page.keyboard.press('Space');  // the watcher's own taps play no part
    const box = await page.locator('#canvas').boundingBox();
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    await step(page, 200);
    await page.screenshot({ path: path.join(SHOTS, 'watch-under-way-phone.png') });
    for (let i = 0; i < 100 && !(await page.evaluate(() => Module.watch.ended)); ++i) await step(page, 10);
    const ended = await page.evaluate(() => Module.watch.ended);
    assert.deepEqual(ended, { level: 1, ended: true, stars: 5 });
    assert.deepEqual(pick(await page.evaluate(() => Module.watch.state)), pick(live), 'the watch ended otherwise');
    assert.deepEqual(await page.evaluate(() => Module.watch.state.missingAssets), []);
    assert.equal(await noticeText(page), 'Level 1: passed with 5 stars.');
    assert.ok(await page.getByRole('button', { name: 'Play level 1' }).isVisible());
    await page.screenshot({ path: path.join(SHOTS, 'watch-ended-phone.png') });
    assert.deepEqual(await storageKeys(page), [], 'watching wrote to the page storage');
    assert.deepEqual(page.problems, []);

    // The phone's first touch asked for full screen, which the browser keeps past this context.
    await page.evaluate(() => document.fullscreenElement && document.exitFullscreen());
    await page.getByRole('button', { name: 'Play level 1' }).click();
    await page.waitForURL((u) => u.search === '?level=1' && u.hash === '');
    await page.context().close();

    if (!fs.existsSync(DESKTOP)) return;
    const home = fs.mkdtempSync(path.join(os.tmpdir(), 'hopdash-link-'));
    try {
      const frames = started.frames;
      const out = await run(DESKTOP, ['--software', '--replay', link, '--frames', String(frames)],
        { env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy', XDG_DATA_HOME: home } });
      const desktop = JSON.parse(out.stdout.trim().split('\n').pop());
      assert.deepEqual(pick(desktop), pick(live), 'the desktop game plays the link otherwise');
      assert.deepEqual(fs.readdirSync(home), [], 'the desktop wrote progress while watching');
    } finally {
      fs.rmSync(home, { recursive: true, force: true });
    }
  });

  test('a link carrying frames past its result ends at the result and hands the game back', async () => {
    assert.ok(kept, 'the first test kept no run');
    const field = (name) => kept.replay.match(new RegExp(`^${name} (.*)$`, 'm'))[1];
    const taps = field('taps').split(/\s+/).filter(Boolean).map(Number);
    const frames = Number(field('frames')) + 100000;  // valid, and far past the pass
    const link = payload({ rules: 1, seed: field('seed'), level: 1, frames, taps });
    const page = await openGame(browser, `${server.url}#run=${link}`);
    await holdClock(page);
    await page.waitForFunction(() => Module.watch && Module.watch.started, null, { timeout: 30000 });
    assert.equal(await page.evaluate(() => Module.watch.started.frames), frames);
    for (let i = 0; i < 100 && !(await page.evaluate(() => Module.watch.ended)); ++i) await step(page, 10);
    assert.deepEqual(await page.evaluate(() => Module.watch.ended), { level: 1, ended: true, stars: 5 },
      'the watch did not end at the result');
    assert.deepEqual(pick(await page.evaluate(() => Module.watch.state)), pick(live), 'it ended elsewhere than the kept run');
    // The watcher's keys reach the game again: Escape on the result screen is Back, to the list.
    await page.keyboard.press('Escape');
    await step(page, 60);
    assert.equal((await state(page)).scene, 'SelectLevelScene');
    assert.deepEqual(await storageKeys(page), [], 'watching wrote to the page storage');
    await page.context().close();
  });

  test('a survival run is offered for sharing and its watch ends at its distance', async () => {
    const page = await openGame(browser, server.url, { query: '?survival&seed=4' });
    await holdClock(page);
    // The run's screen first, settled: a key pressed while its pictures still come, or while the
    // scene change is still to take effect, is no one's.
    await stepUntil(page, (s) => 'survival' in s, 120);
    await step(page, 10);
    await page.keyboard.press('Space');  // starts the run; no jump after it, the T-rex catches up
    await stepUntil(page, (s) => s.survival.state === 1, 30);
    for (let i = 0; i < 300 && (await keptRuns(page)).length === 0; ++i) await step(page, 10);
    const [caught] = await keptRuns(page);
    assert.ok(caught, 'no survival run kept');
    const metres = Number(caught.summary.match(/^survival run, (\d+) m$/)[1]);
    assert.ok(await page.locator('#share').isVisible());
    assert.equal(await page.evaluate(() => localStorage.getItem('hopdash-runs:survival-best.replay')), caught.replay);
    await page.context().close();

    const watch = await openGame(browser, `${server.url}#run=${caught.link}`);
    await holdClock(watch);
    await watch.waitForFunction(() => Module.watch && Module.watch.started, null, { timeout: 30000 });
    for (let i = 0; i < 400 && !(await watch.evaluate(() => Module.watch.ended)); ++i) await step(watch, 10);
    assert.deepEqual(await watch.evaluate(() => Module.watch.ended), { survival: true, ended: true, distance: metres });
    assert.equal(await noticeText(watch), `Survival run: ${metres} m.`);
    assert.ok(await watch.getByRole('button', { name: 'Play the survival run' }).isVisible());
    await watch.screenshot({ path: path.join(SHOTS, 'watch-survival-ended.png') });
    assert.deepEqual(await storageKeys(watch), []);
    await watch.context().close();
  });

  test('a damaged, oversized or old-version link is refused with its reason and writes nothing', async (t) => {
    assert.ok(kept, 'the first test kept no run');
    const mid = Math.floor(kept.link.length / 2);
    const damaged = kept.link.slice(0, mid) + (kept.link[mid] === 'A' ? 'B' : 'A') + kept.link.slice(mid + 1);
    const replay = readReplay(path.join(SOURCE, 'tests/replays/level03.replay'));
    const fields = { rules: 1, seed: 1, level: 3, frames: replay.frames, taps: replay.taps };
    const cases = [
      { name: 'damaged', link: damaged, says: /^This link is damaged: it was cut short or changed on the way\.$/ },
      { name: 'cut short', link: kept.link.slice(0, -2), says: /damaged/ },
      { name: 'oversized', link: 'A'.repeat(9000), says: /too long/ },
      { name: 'old rules', link: payload({ ...fields, rules: 0 }), says: /^This run was played by version 0 of the game's rules; this game plays version 1/ },
      { name: 'another format', link: payload({ ...fields, format: 2 }), says: /another version of the game/ },
    ];
    assert.match(payload(fields), /^[A-Za-z0-9_-]+$/);
    for (const c of cases) {
      await t.test(c.name, async () => {
        // The first one as a phone sees it: touch, three pixels a point, held sideways.
        const phone = c === cases[0];
        const context = await browser.newContext(phone
          ? { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true }
          : { viewport: { width: 960, height: 640 }, hasTouch: true });
        // A player of some progress: what the page keeps of him must stay as it is.
        await context.addInitScript(() => {
          if (!localStorage.getItem('hopdash:settings.json')) localStorage.setItem('hopdash:settings.json', '{"lock2":1}');
        });
        const page = await openGame(browser, `${server.url}#run=${c.link}`, { context });
        await page.waitForFunction(() => Module.watch && Module.watch.refused, null, { timeout: 10000 });
        assert.match(await noticeText(page), c.says);
        assert.match(await noticeText(page), /^[A-Z].*\.$/);
        assert.ok(await page.getByRole('button', { name: 'Play the game' }).isVisible());
        await step(page, 120);
        assert.deepEqual(await page.evaluate(() => Object.entries(localStorage)), [['hopdash:settings.json', '{"lock2":1}']],
          'the player\'s storage changed');
        if (phone) await page.screenshot({ path: path.join(SHOTS, 'watch-refused-phone.png') });
        assert.deepEqual(page.problems, []);
        await context.close();
      });
    }
  });
});
