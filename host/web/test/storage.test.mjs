// The page's localStorage when it refuses writes for a while, and when other pages of the site
// fill it with keys of the kept runs' prefix. Imported by browser.test.mjs.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';

import {
  SOURCE, followReplay, holdClock, launch, missingPart, openGame, pagePoint, readReplay, serve, stepUntil, step, store,
} from './game.mjs';

const why = await missingPart();

describe('the page\'s storage', { skip: why || false }, () => {
  let server, browser;
  before(async () => {
    server = await serve();
    browser = await launch();
  });
  after(async () => {
    await browser?.close();
    server?.stop();
  });

  const newContext = () => browser.newContext({ viewport: { width: 960, height: 640 }, hasTouch: true });
  const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('hopdash:settings.json') || '{}'));
  const tapSwitch = async (page, x) => {
    const p = await pagePoint(page, x, 600);
    await page.mouse.click(p.x, p.y);
    await step(page, 3);
  };

  test('a tab refused once merges what another tab stored before it writes again', async () => {
    const ctx = await newContext();
    await ctx.addInitScript(() => {
      // A player of some progress, sound on (put there before the game's first page).
      if (!localStorage.getItem('hopdash:settings.json')) {
        localStorage.setItem('hopdash:settings.json',
          '{"keyGamePlayTotal":3,"keyGameSoundEffect":true,"keyGameSoundMusic":true,"lock2":1,"star1":5}');
      }
      // The storage of a page opened with ?full refuses writes until the test makes room.
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (k, v) {
        if (window.hdFull) throw new DOMException('full', 'QuotaExceededError');
        return setItem.call(this, k, v);
      };
      window.hdFull = new URLSearchParams(location.search).has('full');
    });
    const warnings = [];
    const a = await openGame(browser, server.url, {
      query: '?seed=1&full', context: ctx,
      onPage: (p) => p.on('console', (m) => { if (/cannot keep progress/.test(m.text())) warnings.push(m.text()); }),
    });
    const notice = a.locator('#nosave');
    await notice.waitFor({ state: 'visible', timeout: 5000 });
    await holdClock(a);
    await stepUntil(a, (s) => 'home' in s, 120);
    await tapSwitch(a, 820);  // effects off: a second refused save
    const refusedHere = await store(a);
    assert.equal(refusedHere.keyGameSoundEffect, false);
    assert.equal((await stored(a)).keyGameSoundEffect, true, 'a refused save reached the storage');
    assert.equal(warnings.length, 1, `refused saves warned ${warnings.length} times: ${warnings.join(' | ')}`);

    await a.evaluate(() => { window.hdFull = false; });  // space comes back
    const b = await openGame(browser, server.url, { query: '?seed=1&level=2', context: ctx });
    await holdClock(b);
    await stepUntil(b, (s) => 'level' in s, 60);
    const level2 = readReplay(path.join(SOURCE, 'tests/replays/level02.replay'));
    for (const tap of level2.taps.filter((f) => f < 1)) await b.keyboard.press('Space');
    await followReplay(b, level2);
    assert.equal((await stepUntil(b, (s) => 'level' in s && s.level.resultShown, 600)).level.starCount, 5);
    const fromB = await stored(b);
    assert.deepEqual([fromB.star2, fromB.lock3], [5, 1], JSON.stringify(fromB));

    await tapSwitch(a, 900);  // music: A's save now goes through
    const s = await stored(a);
    assert.deepEqual([s.star2, s.lock3], [5, 1], `A's save dropped B's pass: ${JSON.stringify(s)}`);
    assert.equal(s.star1, 5);
    // What A could not store stays as A set it, not as the older stored copy had it.
    assert.deepEqual([s.keyGameSoundEffect, s.keyGameSoundMusic], [false, false], JSON.stringify(s));
    assert.deepEqual([(await store(a)).keyGameSoundEffect, (await store(a)).star2], [false, 5]);
    assert.ok(await notice.isHidden(), 'the notice stays after saves went through');
    assert.equal(await a.evaluate(() => Module.storageRefused), undefined);

    // Refused again after it recovered: said again, once.
    await a.evaluate(() => { window.hdFull = true; });
    await tapSwitch(a, 900);
    await tapSwitch(a, 820);
    await notice.waitFor({ state: 'visible', timeout: 5000 });
    assert.equal(warnings.length, 2, warnings.join(' | '));
    assert.deepEqual([...a.problems, ...b.problems], []);
    await ctx.close();
  });

  test('ten thousand foreign keys of the runs\' prefix: one console line, the first frame on time', async () => {
    const level1 = readReplay(path.join(SOURCE, 'tests/replays/level01.replay')).text;
    const firstFrame = async (flood) => {
      const ctx = await newContext();
      // The keys another page of the site left, beside one run of the game's own: written in
      // the game's page before its scripts (another page's writes may reach it late), and the
      // first frame timed from there.
      await ctx.addInitScript(({ run, flood }) => {
        if (flood) {
          // Names of no run of the game, and some of a run's name holding none.
          for (let i = 0; i < 9900; ++i) localStorage.setItem(`hopdash-runs:note-${i}`, `{"note":${i}}`);
          for (let i = 0; i < 100; ++i) localStorage.setItem(`hopdash-runs:level01-${1000 + i}.replay`, `{"note":${i}}`);
          localStorage.setItem('hopdash-runs:level01-best.replay', run);
        }
        window.hdStoredAt = performance.now();
      }, { run: level1, flood });
      const lines = [];
      const page = await openGame(browser, server.url, {
        query: '?seed=1', context: ctx, onPage: (p) => p.on('console', (m) => lines.push(m.text())),
      });
      const ms = await page.evaluate(() => Module.firstFrameMs - window.hdStoredAt);
      const runs = await page.evaluate(() => Module.FS.readdir('/home/web_user/hopdash/replays'));
      await ctx.close();
      return { ms, lines, runs };
    };
    // The page without the flood, before and after, on this machine as loaded as it is now.
    const plain = [await firstFrame(false)];
    const flooded = await firstFrame(true);
    plain.push(await firstFrame(false));
    const slowest = Math.max(...plain.map((p) => p.ms));

    const extra = flooded.lines.filter((l) => !plain[0].lines.includes(l));
    assert.equal(extra.length, 1, `${flooded.lines.length} console lines, ${plain[0].lines.length} without the flood: ` +
      extra.slice(0, 3).join(' | '));
    // The keys of no run's name are told at once; the run-named ones holding no run are read
    // only when the runs are listed or one is looked for, as in the desktop's folder.
    assert.match(extra[0], /skipped 9900 keys .*hopdash-runs:/);
    assert.ok(flooded.runs.includes('level01-best.replay'), `the game's own run was not read: ${flooded.runs}`);
    assert.ok(!flooded.runs.some((f) => f.startsWith('note')), 'a foreign key was read as a run');
    assert.ok(flooded.ms < 3 * slowest, `first frame at ${flooded.ms.toFixed(0)} ms with the flood, ` +
      `${plain.map((p) => p.ms.toFixed(0)).join(' and ')} ms without`);
  });
});
