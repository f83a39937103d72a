// The load figures of ./hopdash web --bench, each beside its goal and the figure measured on the
// build before the packs (all on an emulated phone held sideways, 844 by 390 at three times
// density, with touch): bytes on the wire before the first frame, the first frame on a 4G-like
// and a slow-3G-like network (cold, and a repeat visit), the whole download for one density,
// and a second visit with no network. Also the screenshots of the loading screen and of each
// failure. Medians; nothing here fails on a number.
import path from 'node:path';

import { homeToLevel1, waitFirstFrame } from './game.mjs';

const PHONE = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const DESKTOP = { viewport: { width: 960, height: 640 }, deviceScaleFactor: 1, hasTouch: true };
// As DevTools' presets are defined: throughput in bytes per second, latency in ms.
const NETWORKS = {
  '4G-like (9 Mbit/s, 170 ms)': { latency: 170, downloadThroughput: (9e6 / 8), uploadThroughput: (9e6 / 8) },
  'slow-3G-like (1.6 Mbit/s, 300 ms)': { latency: 300, downloadThroughput: (1.6e6 / 8), uploadThroughput: (0.75e6 / 8) },
};
// Measured on the build before the packs (one .data of every density, no compression).
const BEFORE = {
  bytesBeforeFirstFrame: 5943731,
  '4G-like (9 Mbit/s, 170 ms)': 6.21,
  'slow-3G-like (1.6 Mbit/s, 300 ms)': 30.97,
  bytesOneDensity: 5943731,
};
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function throttle(page, network) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', { offline: false, ...network });
  return cdp;
}

// Wire bytes (headers included) of the document and every resource, those done by the first
// frame and all of them.
function wireBytes(page) {
  return page.evaluate(() => {
    const all = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
    const first = Module.firstFrameMs;
    const sum = (es) => es.reduce((a, e) => a + (e.transferSize || 0), 0);
    return { beforeFirstFrame: sum(all.filter((e) => e.responseEnd <= first)), all: sum(all) };
  });
}

const allPacksThere = (page) => page.waitForFunction(() => {
  const s = Module.hdPackStates();
  return s[`rest-${Module.densityLoaded}x`] === 'there' && s.music === 'there';
}, null, { timeout: 120000 });

export async function loadFigures(browser, server, shots, say) {
  const figures = {};
  const row = (name, value, unit, goal, before) => {
    figures[name] = { value, unit, goal, before };
    const shown = unit === 'bytes' ? value.toLocaleString('en') : value;
    const was = before === undefined ? '' : `; before: ${unit === 'bytes' ? before.toLocaleString('en') : before} ${unit}`;
    say(`load: ${name}: ${shown} ${unit} (goal ${goal}${was})`);
  };

  // ---- bytes: before the first frame and for the whole of one density ----
  for (const [label, options] of [['3x density', PHONE], ['1x density', DESKTOP]]) {
    // No service worker: what it serves shows no bytes in the page's timings.
    const ctx = await browser.newContext({ ...options, serviceWorkers: 'block' });
    const page = await ctx.newPage();
    await page.goto(server.url + '?seed=1');
    await waitFirstFrame(page);
    await allPacksThere(page);
    const bytes = await wireBytes(page);
    if (label === '3x density') {
      row('bytes on the wire before the first frame, 3x density', bytes.beforeFirstFrame, 'bytes', '<= 600 KB', BEFORE.bytesBeforeFirstFrame);
    }
    row(`whole download, ${label}`, bytes.all, 'bytes', '<= 2.5 MB', BEFORE.bytesOneDensity);
    await ctx.close();
  }

  // ---- first frame at each network, cold (a new profile) and repeat (the same one again) ----
  for (const [name, network] of Object.entries(NETWORKS)) {
    const cold = [];
    const repeat = [];
    const paints = [];
    for (let i = 0; i < 3; ++i) {
      const ctx = await browser.newContext(PHONE);
      let page = await ctx.newPage();
      await throttle(page, network);
      await page.goto(server.url + '?seed=1');
      await waitFirstFrame(page);
      cold.push(await page.evaluate(() => Module.firstFrameMs / 1000));
      paints.push(await page.evaluate(() => {
        const p = performance.getEntriesByName('first-contentful-paint')[0];
        const nav = performance.getEntriesByType('navigation')[0];
        return p ? (p.startTime - nav.responseEnd) : NaN;
      }));
      await allPacksThere(page);
      await page.waitForFunction(() => Module.offlineReady === true, null, { timeout: 60000 }).catch(() => {});
      await page.close();
      page = await ctx.newPage();
      await throttle(page, network);
      await page.goto(server.url + '?seed=1');
      await waitFirstFrame(page);
      repeat.push(await page.evaluate(() => Module.firstFrameMs / 1000));
      await ctx.close();
    }
    row(`first frame, ${name}, cold`, Number(median(cold).toFixed(2)), 's', name.startsWith('4G') ? '<= 1.5 s' : '<= 5 s', BEFORE[name]);
    row(`first frame, ${name}, repeat visit`, Number(median(repeat).toFixed(2)), 's', 'as fast as the device allows');
    row(`loading screen painted after the page arrived, ${name}`, Math.round(median(paints)), 'ms', '<= 300 ms');
  }

  // ---- a second visit with no network ----
  {
    const ctx = await browser.newContext(PHONE);
    const first = await ctx.newPage();
    await first.goto(server.url + '?seed=1');
    await waitFirstFrame(first);
    await first.waitForFunction(() => Module.offlineReady === true, null, { timeout: 60000 });
    await first.close();
    await ctx.setOffline(true);
    const page = await ctx.newPage();
    let plays = 'no';
    try {
      await page.goto(server.url + '?seed=1');
      await waitFirstFrame(page);
      await page.evaluate(() => Module._hd_web_hold_clock(1));
      const s = await homeToLevel1(page);
      plays = s.level.number === 1 ? 'yes, to level 1' : 'no';
    } catch (e) {
      plays = `no (${String(e.message).slice(0, 80)})`;
    }
    row('second visit with no network plays', plays, '', 'the game plays', "Chromium's offline page");
    await ctx.close();
  }

  // ---- the loading screen and each failure, as a phone shows them ----
  const shoot = async (name, { network, route, init, waitFor }) => {
    const ctx = await browser.newContext(PHONE);
    if (init) await ctx.addInitScript(init);
    const page = await ctx.newPage();
    if (network) await throttle(page, network);
    if (route) await page.route(route.pattern, route.handler);
    await page.goto(server.url + '?seed=1', { waitUntil: 'commit' });
    await waitFor(page);
    await page.screenshot({ path: path.join(shots, `loading-${name}.png`) });
    await ctx.close().catch(() => {});
  };
  const slow = NETWORKS['slow-3G-like (1.6 Mbit/s, 300 ms)'];
  await shoot('0.3s', { network: slow, waitFor: async (page) => {
    await page.waitForFunction(() => document.getElementById('status'), null, { timeout: 30000 });
    await sleep(300);
  } });
  await shoot('halfway', { network: slow, waitFor: (page) => page.waitForFunction(
    () => { const bar = document.querySelector('#bar div'); return bar && parseFloat(bar.style.width) >= 50; },  // none before the page is parsed
    null, { timeout: 60000, polling: 50 }) });
  const failed = (page) => page.locator('#message').filter({ hasNotText: 'Loading' }).waitFor({ timeout: 30000 });
  await shoot('error-cut', { route: { pattern: /\.wasm$/, handler: (r) => r.abort('failed') }, waitFor: failed });
  await shoot('error-stalled', { init: 'window.HD_STALL_MS = 800;', route: { pattern: /first-2x\..*\.pack$/, handler: () => {} }, waitFor: failed });
  await shoot('error-compile', { route: { pattern: /\.wasm$/, handler: async (r) => {
    const size = Number((await (await fetch(r.request().url())).arrayBuffer()).byteLength);
    await r.fulfill({ status: 200, body: Buffer.alloc(size, 7), contentType: 'application/wasm' });
  } }, waitFor: failed });
  await shoot('error-cannot-draw', { init: `{ const real = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (t, ...r) { return /webgl|2d/.test(t) ? null : real.call(this, t, ...r); }; }`,
  waitFor: failed });
  // A screen waiting for its pictures: the level list asked for before the rest has come.
  {
    const ctx = await browser.newContext(PHONE);
    const page = await ctx.newPage();
    await page.route(/select-2x\..*\.pack$/, () => {});
    await page.goto(server.url + '?seed=1');
    await waitFirstFrame(page);
    await sleep(1500);
    const box = await page.locator('#canvas').boundingBox();
    await page.touchscreen.tap(box.x + (300 * box.width) / 960, box.y + ((640 - 176) * box.height) / 640);
    await page.locator('#waiting').waitFor({ state: 'visible', timeout: 10000 });
    await page.screenshot({ path: path.join(shots, 'loading-waiting-for-pictures.png') });
    await ctx.close().catch(() => {});
  }
  return figures;
}
