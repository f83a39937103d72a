// The page's kept files and new releases: a copy damaged in the worker's cache is found out and
// fetched again; a new build takes over from the old one only once it is complete, so a visit
// with no network after a deploy, or after a visit cut off by one, still plays; a script of the
// page that does not come says so, with a Try again that works. Played through a proxy in front
// of serve.py that can let only the page through, or nothing. Imported by browser.test.mjs.
import { after, afterEach, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

import {
  DESIGN, SIM, SITE, SOURCE, WEB_DIR, holdClock, homeToLevel1, launch, missingPart, openGame, serve, state,
  waitFirstFrame,
} from './game.mjs';

const why = await missingPart();
const DESKTOP = { viewport: DESIGN, deviceScaleFactor: 1, hasTouch: true };

// In front of the server: 'pass' forwards everything, 'page only' answers the page itself and
// cuts every other request, 'down' cuts all (a network gone, for the page and its worker alike).
// `short` (a path pattern): the next reply for it is its first half, sent as a whole reply (a
// deploy caught mid-upload), with the server's headers.
function proxy(target) {
  const p = { mode: 'pass', short: null };
  const server = http.createServer((req, res) => {
    const where = new URL(req.url, target).pathname;
    if (p.mode === 'down' || (p.mode === 'page only' && where !== '/')) {
      req.socket.destroy();
      return;
    }
    const cut = p.short && p.short.test(where);
    if (cut) p.short = null;
    const headers = { ...req.headers };
    if (cut) delete headers['accept-encoding'];  // cut the file, not a compressed stream
    const up = http.request(new URL(req.url, target), { method: req.method, headers }, (r) => {
      if (!cut) {
        res.writeHead(r.statusCode, r.headers);
        r.pipe(res);
        return;
      }
      const parts = [];
      r.on('data', (d) => parts.push(d));
      r.on('end', () => {
        const all = Buffer.concat(parts);
        res.writeHead(r.statusCode, { ...r.headers, 'content-length': String(all.length >> 1) });
        res.end(all.subarray(0, all.length >> 1));
      });
    });
    up.on('error', () => res.destroy());
    req.pipe(up);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    p.url = `http://127.0.0.1:${server.address().port}/`;
    p.stop = () => { server.closeAllConnections(); server.close(); };
    resolve(p);
  }));
}

describe('kept files and new releases', { skip: why || false }, () => {
  let browser, server, front, tmp, live, builds;
  before(async () => {
    // Two builds: this one, and the next, whose page script differs (a new release).
    tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'hopdash-deploy-'));
    const page = path.join(tmp, 'page');
    fs.mkdirSync(page);
    for (const f of ['index.html', 'page.js', 'runs.js', 'sw.js']) fs.copyFileSync(path.join(SOURCE, 'host/web', f), path.join(page, f));
    fs.appendFileSync(path.join(page, 'page.js'), '// the next release\n');
    await promisify(execFile)('python3', [path.join(SOURCE, 'host/web/package.py'), '--build', WEB_DIR,
      '--resources', path.join(SOURCE, 'Resources'), '--page', page, '--sim', SIM, '--out', path.join(tmp, 'next')]);
    builds = { old: SITE, next: path.join(tmp, 'next') };
    live = path.join(tmp, 'live');
    fs.symlinkSync(builds.old, live);
    server = await serve(live);
    front = await proxy(server.url);
    browser = await launch();
  });
  after(async () => {
    await browser?.close();
    front?.stop();
    server?.stop();
    if (tmp) fs.rmSync(tmp, { recursive: true, force: true });
  });
  // A deploy as a static host does it: the site's folder swapped at once.
  function deploy(which) {
    fs.symlinkSync(builds[which], live + '.new');
    fs.renameSync(live + '.new', live);
  }
  afterEach(() => {
    deploy('old');
    front.mode = 'pass';
    front.short = null;
  });

  const version = (page) => page.evaluate(() => HD_BUILD.version);
  const buildOf = (which) => JSON.parse(fs.readFileSync(path.join(builds[which], 'index.html'), 'utf8')
    .match(/window\.HD_BUILD = (\{.*?\});<\/script>/)[1]);
  // A visit that plays to its end: every file of its density here and kept by its worker.
  async function completeVisit(ctx) {
    const page = await openGame(browser, front.url, { query: '?seed=1', context: ctx });
    await page.waitForFunction(() => Module.offlineReady === true, null, { timeout: 30000 });
    return page;
  }
  // With no network: a new tab plays the build `which`, up to level 1, with every picture, from
  // what its worker kept (the HTTP cache emptied, as a phone short of space does).
  async function playsOffline(ctx, which) {
    front.mode = 'down';
    const page = await ctx.newPage();
    await (await ctx.newCDPSession(page)).send('Network.clearBrowserCache');
    await page.goto(front.url + '?seed=1');
    await waitFirstFrame(page);
    assert.equal(await version(page), buildOf(which).version);
    await holdClock(page);
    assert.equal((await homeToLevel1(page)).level.number, 1);
    assert.deepEqual((await state(page)).missingAssets, []);
  }

  // The worker's copy of a file, cut to half or spoilt from a quarter on at its own size.
  for (const [name, file, how] of [
    ['the module cut short', (b) => b.wasm, 'short'],
    ['the module spoilt at its own size', (b) => b.wasm, 'spoilt'],
    ['the level pack cut short', (b) => b.packs['level-1x'], 'short'],
    ['the level pack spoilt at its own size', (b) => b.packs['level-1x'], 'spoilt'],
  ]) {
    test(`${name} in the cache: the next load fetches it again and plays`, async () => {
      const ctx = await browser.newContext(DESKTOP);
      const page = await completeVisit(ctx);
      const { url } = file(buildOf('old'));
      const right = fs.readFileSync(path.join(builds.old, url));
      const record = { url, bytes: right.length, integrity: 'sha256-' + crypto.createHash('sha256').update(right).digest('base64') };
      const cached = () => page.evaluate(async (url) => {
        const hit = await caches.match(url);
        if (!hit) return null;
        const bytes = await hit.arrayBuffer();
        const d = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
        return { bytes: bytes.byteLength, integrity: 'sha256-' + btoa(String.fromCharCode(...d)) };
      }, record.url);
      assert.deepEqual(await cached(), { bytes: record.bytes, integrity: record.integrity });
      await page.evaluate(async ({ url, how }) => {
        for (const name of await caches.keys()) {
          const c = await caches.open(name);
          const hit = await c.match(url);
          if (!hit) continue;
          const bytes = new Uint8Array(await hit.arrayBuffer());
          let bad = bytes.slice(0, bytes.length >> 1);
          if (how === 'spoilt') {
            bad = bytes.slice();
            for (let i = bad.length >> 2; i < bad.length; ++i) bad[i] ^= 0x5a;
          }
          await c.put(url, new Response(bad, { headers: { 'Content-Type': hit.headers.get('Content-Type') || '' } }));
        }
      }, { url: record.url, how });
      assert.notEqual((await cached()).integrity, record.integrity);

      await page.reload();
      await waitFirstFrame(page);
      await page.waitForFunction(() => Module.hdPackStates()['level-1x'] === 'there', null, { timeout: 30000 })
        .catch(async () => assert.fail(`the level pack: ${JSON.stringify(await page.evaluate(() => Module.hdPackStates()))}`));
      await holdClock(page);
      assert.equal((await homeToLevel1(page)).level.number, 1);
      assert.deepEqual((await state(page)).missingAssets, []);
      // The worker keeps the right copy again.
      await page.waitForFunction(async (want) => {
        const hit = await caches.match(want.url);
        return hit && (await hit.arrayBuffer()).byteLength === want.bytes;
      }, record, { timeout: 10000 });
      assert.deepEqual(await cached(), { bytes: record.bytes, integrity: record.integrity });
      await ctx.close();
    });
  }

  test('a module served short once: the HTTP cache does not keep handing it out', async () => {
    const ctx = await browser.newContext(DESKTOP);
    front.short = /\.wasm$/;
    const page = await ctx.newPage();
    await page.goto(front.url + '?seed=1');
    await waitFirstFrame(page);
    assert.equal(front.short, null, 'the module was not served short');
    await page.reload();  // its copy in the HTTP cache is the whole one now
    await waitFirstFrame(page);
    assert.equal((await state(page)).scene, 'HomeScene');
    await ctx.close();
  });

  test('a deploy, a complete visit of the new build, then no network: the new build plays', async () => {
    const ctx = await browser.newContext(DESKTOP);
    const page = await completeVisit(ctx);
    deploy('next');
    await page.reload();
    await waitFirstFrame(page);
    assert.equal(await version(page), buildOf('next').version);
    await page.waitForFunction(() => Module.offlineReady === true, null, { timeout: 30000 });
    // The browser looks for a new worker (at navigations, and at least once a day); whichever
    // worker is in place once that is done must hold a complete build.
    await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
    await page.waitForFunction(() => navigator.serviceWorker.getRegistration().then((r) =>
      !r.installing && !r.waiting && r.active && r.active.state === 'activated'), null, { timeout: 30000 });
    // The old build's cache goes, once the new one is complete.
    const mine = 'hopdash-' + buildOf('next').version;
    await page.waitForFunction((name) => caches.keys().then((k) => k.length === 1 && k[0] === name), mine, { timeout: 30000 })
      .catch(async () => assert.fail(`caches: ${await page.evaluate(() => caches.keys())}`));
    await page.close();
    await playsOffline(ctx, 'next');
    await ctx.close();
  });

  test('a visit of a new build cut off once its page came: with no network the old build plays', async () => {
    const ctx = await browser.newContext(DESKTOP);
    await (await completeVisit(ctx)).close();
    deploy('next');
    front.mode = 'page only';
    const cut = await ctx.newPage();
    await cut.goto(front.url + '?seed=1');
    assert.equal(await version(cut), buildOf('next').version);
    // Its scripts cannot come: the loading screen says so (the old worker may be busy meanwhile).
    await cut.locator('#retry').waitFor({ state: 'visible', timeout: 10000 }).catch(() => {});
    await cut.close();
    await playsOffline(ctx, 'old');
    await ctx.close();
  });

  for (const script of ['page', 'runs']) {
    test(`${script}.js not coming: the loading screen says so, and Try again works once it does`, async () => {
      const ctx = await browser.newContext(DESKTOP);
      const page = await ctx.newPage();
      const errors = [];
      page.on('pageerror', (e) => errors.push(e.message));
      let blocked = true;
      await page.route(new RegExp(`/${script}\\.[0-9a-f]{12}\\.js$`),
        (route) => (blocked ? route.fulfill({ status: 404, body: 'gone' }) : route.continue()));
      await page.goto(front.url + '?seed=1');
      await page.locator('#retry').waitFor({ state: 'visible', timeout: 10000 });
      assert.match(await page.locator('#message').textContent(), /could not be downloaded/);
      assert.deepEqual(errors, []);
      blocked = false;
      await page.locator('#retry').click();
      await waitFirstFrame(page);
      assert.equal((await state(page)).scene, 'HomeScene');
      assert.ok(await page.locator('#status').isHidden());
      // Both scripts ran: sharing is there.
      assert.equal(await page.evaluate(() => Array.isArray(Module.keptRuns)), true);
      assert.deepEqual(errors, []);
      await ctx.close();
    });
  }
});
