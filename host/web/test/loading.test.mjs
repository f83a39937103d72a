// The page's loading: the loading screen, each failure with its "Try again", the module that
// will not compile, a browser that cannot draw, one density's packs only, what the first frame
// needs, a screen waiting for its pictures on a slow line (and their download failing), the
// page revalidated rather than downloaded again, a second visit with no network, and Chromium's
// installability check. Imported by browser.test.mjs.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';

import { DESIGN, homeToLevel1, launch, missingPart, openGame, pagePoint, serve, state, waitFirstFrame } from './game.mjs';

const why = await missingPart();
const PHONE = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const DESKTOP = { viewport: DESIGN, deviceScaleFactor: 1, hasTouch: true };
// Wire bytes a phone may fetch before the game's first frame (measured: 418 KB; 569 KB when the
// home menu's pack carried a font it never drew and the module its exceptions in JavaScript).
const FIRST_FRAME_BYTES = 450000;

// In front of serve.py: `answer(path)` says what each request gets: 'pass', 'refuse' (a 503),
// 'cut' (the connection closed before any reply), 'hold' (asked again at release()), or 'slow'
// (the reply in twenty parts, 60 ms apart: a slow line the test controls whatever the machine's
// speed). `log` has [path, status, If-None-Match sent] of each request.
function front(target) {
  const f = { answer: () => 'pass', log: [], held: [] };
  f.release = () => { f.held.splice(0).forEach((go) => go()); };
  const server = http.createServer((req, res) => {
    const where = new URL(req.url, target).pathname;
    const entry = [where, 0, req.headers['if-none-match'] || null];
    f.log.push(entry);
    const reply = (how) => {
      if (how === 'hold') { f.held.push(() => reply(f.answer(where))); return; }
      if (how === 'cut') { req.socket.destroy(); return; }
      if (how === 'refuse') { entry[1] = 503; res.writeHead(503); res.end('busy'); return; }
      const up = http.request(new URL(req.url, target), { method: req.method, headers: req.headers }, (r) => {
        entry[1] = r.statusCode;
        res.writeHead(r.statusCode, r.headers);
        if (how !== 'slow') { r.pipe(res); return; }
        const parts = [];
        r.on('data', (d) => parts.push(d));
        r.on('end', () => {
          const all = Buffer.concat(parts);
          const piece = Math.ceil(all.length / 20);
          let at = 0;
          (function next() {
            if (at >= all.length) { res.end(); return; }
            res.write(all.subarray(at, at + piece));
            at += piece;
            setTimeout(next, 60);
          })();
        });
      });
      up.on('error', () => res.destroy());
      up.end();
    };
    reply(f.answer(where));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    f.url = `http://127.0.0.1:${server.address().port}/`;
    f.stop = () => { server.closeAllConnections(); server.close(); };
    resolve(f);
  }));
}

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
      build.wasm.bytes + build.glue.bytes + build.packs['first-1x'].bytes + build.packs['home-1x'].bytes);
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
      // On the home menu every pack comes in the end (for the next visit with no network).
      const all = ['common', 'first', 'home', 'level', 'rest', 'select', 'survival'].map((n) => `${n}-${mine}`)
        .concat(['effects', 'music']).sort();
      await page.waitForFunction((names) => names.every((n) => Module.hdPackStates()[n] === 'there'), all, { timeout: 30000 });
      const packs = page.requests.filter((p) => p.endsWith('.pack')).map((p) => p.replace(/^.*\/|\.[0-9a-f]{12}\.pack$/g, ''));
      assert.deepEqual(packs.sort(), all);
      assert.ok(!packs.some((p) => p.endsWith(other)));
      assert.deepEqual((await state(page)).missingAssets, []);
      await page.context().close();
    });
  }

  // The module, the page and the home menu's packs, and nothing else: every other pack is held
  // back until the first frame has come. Bytes as Chromium counts them on the wire.
  test('a phone\'s first frame needs only the module, the page and the home menu\'s packs', async () => {
    const ctx = await browser.newContext({ ...PHONE, serviceWorkers: 'block' });
    const page = await ctx.newPage();
    const cdp = await ctx.newCDPSession(page);
    await cdp.send('Network.enable');
    const paths = {};
    const done = [];
    cdp.on('Network.requestWillBeSent', (e) => { if (/^http/.test(e.request.url)) paths[e.requestId] = new URL(e.request.url).pathname; });
    cdp.on('Network.loadingFinished', (e) => { if (paths[e.requestId]) done.push([paths[e.requestId], e.encodedDataLength]); });
    let release;
    const held = new Promise((r) => { release = r; });
    await page.route(/\.pack$/, async (route) => {
      if (!/\/(first|home)-[12]x\./.test(route.request().url())) await held;
      await route.continue();
    });
    await page.goto(server.url + '?seed=1');
    await waitFirstFrame(page);
    const before = done.slice();
    release();
    const kind = ([p]) => (p === '/' ? 'page' : p.replace(/^.*\/|\.[0-9a-f]{12}(?=\.)/g, ''));
    assert.deepEqual(before.map(kind).sort(),
      ['first-2x.pack', 'home-2x.pack', 'hopdash_web.js', 'hopdash_web.wasm', 'page', 'page.js', 'runs.js']);
    const bytes = before.reduce((a, [, b]) => a + b, 0);
    assert.ok(bytes <= FIRST_FRAME_BYTES, `${bytes} bytes before the first frame: ${JSON.stringify(before)}`);
    assert.equal(await page.evaluate(() => Module.bytesBeforeFirstFrame), await page.evaluate(() =>
      HD_BUILD.wasm.bytes + HD_BUILD.glue.bytes + HD_BUILD.packs['first-2x'].bytes + HD_BUILD.packs['home-2x'].bytes));
    await ctx.close();
  });

  describe('a screen waiting for its pictures', () => {
    let slow;
    before(async () => { slow = await front(server.url); });
    after(() => slow?.stop());
    const scene = (page) => page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._hd_web_state())).scene);
    // The home menu of a new visit, the level list's packs held wherever they are asked for.
    async function home(answer) {
      slow.answer = (where) => (/\/(common|select)-1x\./.test(where) ? answer : 'pass');
      const page = await pageWith(DESKTOP);
      await page.goto(slow.url + '?seed=1');
      await waitFirstFrame(page);
      await page.waitForFunction(() => 'home' in JSON.parse(Module.UTF8ToString(Module._hd_web_state())));
      return page;
    }
    // The mean difference of a channel (0-255) between two PNGs of one size, decoded by the page.
    const apart = (page, a, b) => page.evaluate(async ([x, y]) => {
      const pixels = async (b64) => {
        const bmp = await createImageBitmap(new Blob([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], { type: 'image/png' }));
        const g = new OffscreenCanvas(bmp.width, bmp.height).getContext('2d');
        g.drawImage(bmp, 0, 0);
        return g.getImageData(0, 0, bmp.width, bmp.height).data;
      };
      const [p, q] = [await pixels(x), await pixels(y)];
      let sum = 0;
      for (let i = 0; i < p.length; ++i) if (i % 4 !== 3) sum += Math.abs(p[i] - q[i]);
      return sum / (p.length * 0.75);
    }, [a.toString('base64'), b.toString('base64')]);
    const playShot = async (page) => {
      const p = await pagePoint(page, 300, 176);
      return page.screenshot({ clip: { x: p.x - 40, y: p.y - 25, width: 80, height: 50 } });
    };

    test('Play on a slow line: the button stays pressed and a bar counts the list\'s pictures, then the list', async () => {
      const page = await home('hold');
      const up = await playShot(page);
      const play = await pagePoint(page, 300, 176);
      await page.mouse.move(play.x, play.y);
      await page.mouse.down();  // a finger's tap: pressed for a few frames
      await page.waitForTimeout(150);
      const pressed = await playShot(page);
      await page.mouse.up();
      await page.locator('#waiting').waitFor({ state: 'visible', timeout: 5000 });
      assert.match(await page.locator('#waiting').textContent(), /Loading pictures… 0%/);
      const frame = (await state(page)).frame;
      const held = await playShot(page);
      const [toPressed, toUp] = [await apart(page, held, pressed), await apart(page, held, up)];
      assert.ok(toPressed < toUp / 4, `the waiting screen does not show the button pressed (${toPressed} from pressed, ${toUp} from up)`);
      slow.answer = (where) => (/\/(common|select)-1x\./.test(where) ? 'slow' : 'pass');
      slow.release();
      // The bar moves while the pictures come, the game's picture held as it was.
      const shown = new Set();
      for (;;) {
        const [now, text, on] = await page.evaluate(() => [JSON.parse(Module.UTF8ToString(Module._hd_web_state())),
          document.getElementById('waitingtext').textContent, !document.getElementById('waiting').hidden]);
        if (now.scene === 'SelectLevelScene') break;
        if (on) {
          shown.add(text);
          assert.equal(now.frame, frame, 'the game stepped on without its pictures');
        }
        await page.waitForTimeout(20);
      }
      const parts = [...shown].filter((t) => / ([1-9]|[1-9][0-9])%$/.test(t));
      assert.ok(parts.length >= 2, `the bar did not move: ${[...shown]}`);
      await page.locator('#waiting').waitFor({ state: 'hidden', timeout: 5000 });
      assert.deepEqual((await state(page)).missingAssets, []);
      await page.context().close();
    });

    for (const [name, answer] of [['refused before Play is tapped', 'refuse'], ['cut off while the list waits', 'hold']]) {
      test(`the list's pictures ${name}: a plain message, and Try again goes on to the list`, async () => {
        const page = await home(answer);
        const play = await pagePoint(page, 300, 176);
        if (answer === 'refuse') {
          await page.waitForFunction(() => Module.hdPackStates()['common-1x'] === 'failed');
        }
        await page.mouse.click(play.x, play.y);
        if (answer === 'hold') {
          await page.locator('#waiting').waitFor({ state: 'visible', timeout: 5000 });
          slow.answer = (where) => (/\/(common|select)-1x\./.test(where) ? 'cut' : 'pass');
          slow.release();
        }
        await page.locator('#retry').waitFor({ state: 'visible', timeout: 10000 });
        assert.match(await text(page), /could not be downloaded|server answered 503/);
        assert.notEqual(await scene(page), 'SelectLevelScene');
        slow.answer = () => 'pass';
        await page.locator('#retry').click();
        await page.waitForFunction(() => JSON.parse(Module.UTF8ToString(Module._hd_web_state())).scene === 'SelectLevelScene',
          null, { timeout: 15000 });
        assert.ok(await page.locator('#status').isHidden());
        assert.ok(await page.locator('#waiting').isHidden());
        await page.context().close();
      });
    }
  });

  describe('what a visit asks the server', () => {
    let counted;
    before(async () => { counted = await front(server.url); });
    after(() => counted?.stop());

    test('the page and its icons come with validators: unchanged, they are a 304 with no body', async (t) => {
      const get = (where, headers = {}) => new Promise((resolve, reject) => {
        http.get(new URL(where, server.url), { headers }, (r) => {
          const parts = [];
          r.on('data', (d) => parts.push(d));
          r.on('end', () => resolve({ status: r.statusCode, headers: r.headers, body: Buffer.concat(parts) }));
        }).on('error', reject);
      });
      for (const where of ['/', '/icons/icon-192.png', '/sw.js', '/?seed=1']) {
        await t.test(where, async () => {
          const first = await get(where, { 'accept-encoding': 'br' });
          assert.equal(first.status, 200);
          assert.match(first.headers.etag || '', /^"[0-9a-f]+"$/);
          assert.ok(first.headers['last-modified']);
          for (const ask of [{ 'if-none-match': first.headers.etag }, { 'if-modified-since': first.headers['last-modified'] }]) {
            const again = await get(where, { 'accept-encoding': 'br', ...ask });
            assert.equal(again.status, 304, JSON.stringify(ask));
            assert.equal(again.body.length, 0);
          }
          // Another copy's tag (or the other encoding's) gets the file.
          assert.equal((await get(where, { 'accept-encoding': 'br', 'if-none-match': '"0123"' })).status, 200);
          assert.equal((await get(where, { 'if-none-match': first.headers.etag })).status,
            where.endsWith('.png') ? 304 : 200);
        });
      }
    });

    test('a second visit revalidates index.html; the worker\'s install takes the page once and no icon', async () => {
      counted.log = [];
      const ctx = await browser.newContext(DESKTOP);
      const page = await openGame(browser, counted.url, { context: ctx });
      await page.waitForFunction(() => Module.offlineReady === true, null, { timeout: 30000 });
      const firstVisit = counted.log.slice();
      assert.deepEqual(firstVisit.filter(([p]) => p === '/').map(([, s]) => s), [200], JSON.stringify(firstVisit));
      assert.deepEqual(firstVisit.filter(([p]) => p.startsWith('/icons/')), []);
      await page.close();
      counted.log = [];
      const again = await ctx.newPage();
      await again.goto(counted.url);
      await waitFirstFrame(again);
      const page2 = counted.log.filter(([p]) => p === '/');
      assert.equal(page2.length, 1, JSON.stringify(counted.log));
      assert.ok(page2[0][2], 'the page was asked for without its tag');
      assert.equal(page2[0][1], 304);
      await ctx.close();
    });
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
