// The page's loading: the loading screen, each failure with its "Try again", the module that
// will not compile, a browser that cannot draw, one density's packs only, a screen waiting for its
// pictures, a second visit with no network, and Chromium's installability check. Imported by
// browser.test.mjs.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { DESIGN, homeToLevel1, launch, missingPart, openGame, pagePoint, serve, state, waitFirstFrame } from './game.mjs';

const why = await missingPart();
const PHONE = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const DESKTOP = { viewport: DESIGN, deviceScaleFactor: 1, hasTouch: true };

describe('loading the game', { skip: why || false }, () => {
  let server, browser;
  before(async () => {
    server = await serve();
    browser = await launch();
  });
  after(async () => {
    await browser?.close();
    server?.stop();
  });

  // A page whose requests matching `pattern` are handed to `handler` (a playwright route).
  async function pageWith(options, pattern, handler, init) {
    const ctx = await browser.newContext(options);
    if (init) await ctx.addInitScript(init);
    const page = await ctx.newPage();
    page.requests = [];
    page.on('request', (r) => page.requests.push(new URL(r.url()).pathname));
    if (pattern) await page.route(pattern, handler);
    return page;
  }
  const shown = (page) => page.locator('#status').isVisible();
  const text = (page) => page.locator('#message').textContent();

  test('the loading screen shows the title and a bar of every byte, the module included', async () => {
    let release;
    const held = new Promise((r) => { release = r; });
    const page = await pageWith(DESKTOP, /\.wasm$/, async (route) => { await held; await route.continue(); });
    await page.goto(server.url + '?seed=1');
    await page.waitForFunction(() => document.querySelector('#bar div').style.width !== '');
    assert.ok(await shown(page));
    assert.ok(await page.evaluate(() => document.querySelector('#status img').naturalWidth > 100), 'no title picture');
    // The glue and the first pack are in, the module is not: the bar is part way.
    await page.waitForFunction(() => Module.hdPackStates()['first-1x'] === 'there');
    const part = await page.evaluate(() => parseFloat(document.querySelector('#bar div').style.width));
    assert.ok(part > 5 && part < 95, `the bar at ${part}%`);
    release();
    await waitFirstFrame(page);
    const build = await page.evaluate(() => HD_BUILD);
    assert.equal(await page.evaluate(() => Module.bytesBeforeFirstFrame),
      build.wasm.bytes + build.glue.bytes + build.packs['first-1x'].bytes);
    assert.ok(await page.locator('#status').isHidden());
    await page.context().close();
  });

  const failures = [
    { name: 'a module download cut off', pattern: /\.wasm$/, answer: (route) => route.abort('failed'), says: /could not be downloaded/ },
    { name: 'a pack the server refuses', pattern: /first-1x\..*\.pack$/, answer: (route) => route.fulfill({ status: 503, body: 'busy' }), says: /server answered 503/ },
    { name: 'a pack that stalls', pattern: /first-1x\..*\.pack$/, answer: () => {}, says: /download stopped/ },
  ];
  for (const f of failures) {
    test(`${f.name}: a plain message, and "Try again" recovers`, async () => {
      let failing = true;
      const hung = [];
      const page = await pageWith(DESKTOP, f.pattern, (route) => {
        if (!failing) return route.continue();
        hung.push(route);
        return f.answer(route);
      }, 'window.HD_STALL_MS = 800;');
      await page.goto(server.url + '?seed=1');
      await page.locator('#retry').waitFor({ state: 'visible', timeout: 10000 });
      assert.match(await text(page), f.says);
      assert.ok(await page.locator('#bar').isHidden(), 'the bar still shows beside the message');
      failing = false;
      await page.locator('#retry').click();
      await waitFirstFrame(page);
      assert.equal((await state(page)).scene, 'HomeScene');
      assert.ok(await page.locator('#status').isHidden());
      for (const r of hung) await r.abort().catch(() => {});
      await page.context().close();
    });
  }

  test('a module that will not compile says so', async () => {
    // The module's bytes are right (a wrong copy is fetched again): this browser refuses them.
    const page = await pageWith(DESKTOP, null, null, `
      WebAssembly.instantiate = () => Promise.reject(new WebAssembly.CompileError('refused'));`);
    await page.goto(server.url);
    await page.locator('#retry').waitFor({ state: 'visible', timeout: 10000 });
    assert.match(await text(page), /did not compile/);
    await page.context().close();
  });

  test('a browser that can draw neither way is told so before anything is downloaded', async () => {
    const page = await pageWith(DESKTOP, null, null, `{
      const real = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
        return /webgl|2d/.test(type) ? null : real.call(this, type, ...rest);
      };
    }`);
    await page.goto(server.url);
    await page.waitForFunction(() => document.getElementById('message').textContent.includes('cannot draw'));
    assert.ok(await page.locator('#retry').isHidden());
    assert.deepEqual(page.requests.filter((p) => /\.(wasm|pack)$|hopdash_web/.test(p)), []);
    await page.context().close();
  });

  for (const [name, options, mine, other] of [['a phone at three times density', PHONE, '2x', '1x'],
    ['a desktop window at 960 by 640', DESKTOP, '1x', '2x']]) {
    test(`${name} fetches its own density's packs and never the other`, async () => {
      const page = await pageWith(options);
      await page.goto(server.url + '?seed=1');
      await waitFirstFrame(page);
      await page.waitForFunction((d) => Module.hdPackStates()[`rest-${d}`] === 'there' && Module.hdPackStates().music === 'there',
        mine, { timeout: 30000 });
      const packs = page.requests.filter((p) => p.endsWith('.pack')).map((p) => p.replace(/^.*\/|\.[0-9a-f]{12}\.pack$/g, ''));
      assert.deepEqual(packs.sort(), [`first-${mine}`, 'music', `rest-${mine}`]);
      assert.ok(!packs.some((p) => p.endsWith(other)));
      assert.deepEqual((await state(page)).missingAssets, []);
      await page.context().close();
    });
  }

  test('a screen whose pictures are not there yet waits with an indicator, then goes on', async () => {
    let release;
    const held = new Promise((r) => { release = r; });
    const page = await pageWith(DESKTOP, /rest-1x\..*\.pack$/, async (route) => { await held; await route.continue(); });
    await page.goto(server.url + '?seed=1');
    await waitFirstFrame(page);
    await page.waitForFunction(() => 'home' in JSON.parse(Module.UTF8ToString(Module._hd_web_state())));
    const play = await pagePoint(page, 300, 176);
    await page.mouse.click(play.x, play.y);
    await page.locator('#waiting').waitFor({ state: 'visible', timeout: 5000 });
    const a = await state(page);
    await page.waitForTimeout(400);
    const b = await state(page);
    assert.equal(b.frame, a.frame, 'the game went on without its pictures');
    release();
    await page.waitForFunction(() => JSON.parse(Module.UTF8ToString(Module._hd_web_state())).scene === 'SelectLevelScene',
      null, { timeout: 15000 });
    assert.ok(await page.locator('#waiting').isHidden());
    assert.deepEqual((await state(page)).missingAssets, []);
    await page.context().close();
  });

  test('a second visit with no network plays, up to level 1', async () => {
    const ctx = await browser.newContext(DESKTOP);
    const first = await openGame(browser, server.url, { query: '?seed=1', context: ctx });
    await first.waitForFunction(() => Module.offlineReady === true, null, { timeout: 30000 });
    await first.close();
    await ctx.setOffline(true);
    const page = await ctx.newPage();
    await page.goto(server.url + '?seed=1');
    await waitFirstFrame(page);
    const s = await homeToLevel1(page);
    assert.equal(s.level.number, 1);
    assert.deepEqual((await state(page)).missingAssets, []);
    await ctx.close();
  });

  test('Chromium finds the page installable', async () => {
    const page = await openGame(browser, server.url);
    const cdp = await page.context().newCDPSession(page);
    // Every automation context is incognito; nothing else may stand in the way.
    let errors = [];
    for (let i = 0; i < 20; ++i) {
      ({ installabilityErrors: errors } = await cdp.send('Page.getInstallabilityErrors'));
      if (errors.every((e) => e.errorId === 'in-incognito')) break;
      await page.waitForTimeout(250);
    }
    assert.deepEqual(errors.map((e) => e.errorId).filter((e) => e !== 'in-incognito'), []);
    await page.context().close();
  });
});
