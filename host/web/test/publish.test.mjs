// The published site (./hopdash publish): the address it will be served from is baked in, so
// the page's share links open it wherever the page is opened, and a shared link opens on a
// plain static server (python3 -m http.server, no header of ours).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

import {
  SIM, SOURCE, WEB_DIR, followReplay, holdClock, homeToLevel1, launch, missingPart, openGame, readReplay, step,
} from './game.mjs';

const run = promisify(execFile);
const why = await missingPart();
const BASE = 'https://friend.example.net/hopdash/';

// python3's own static server on a free port of the loopback, in the folder.
function plainServer(dir) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-m', 'http.server', '0', '--bind', '127.0.0.1'],
      { cwd: dir, stdio: ['ignore', 'pipe', 'ignore'], detached: true });
    let out = '';
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error(`http.server ended (${code}) before it served`)));
    server.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/port (\d+)/);
      if (m) resolve({ url: `http://127.0.0.1:${m[1]}/`, stop: () => process.kill(-server.pid, 'SIGTERM') });
    });
  });
}

describe('the published site', { skip: why || false }, () => {
  let work, server, browser, link;
  before(async () => {
    work = fs.mkdtempSync(path.join(os.tmpdir(), 'hopdash-publish-'));
    const web = path.join(SOURCE, 'host/web');
    await run('python3', [path.join(web, 'package.py'), '--build', WEB_DIR, '--resources', path.join(SOURCE, 'Resources'),
      '--page', web, '--sim', SIM, '--out', path.join(work, 'packed'), '--base', BASE]);
    await run('python3', [path.join(web, 'publish.py'), '--site', path.join(work, 'packed'), '--to', path.join(work, 'site')]);
    server = await plainServer(path.join(work, 'site'));
    browser = await launch();
  });
  after(async () => {
    await browser?.close();
    server?.stop();
    if (work) fs.rmSync(work, { recursive: true, force: true });
  });

  test('its share link opens the address it was published for, not the one it is opened at', async () => {
    const page = await openGame(browser, server.url, { query: '?seed=1' });
    await holdClock(page);
    await homeToLevel1(page);
    await followReplay(page, readReplay(path.join(SOURCE, 'tests/replays/level01.replay')));
    for (let i = 0; i < 600 && (await page.evaluate(() => Module.keptRuns.length)) === 0; ++i) await step(page);
    const [kept] = await page.evaluate(() => Module.keptRuns);
    assert.ok(kept && kept.link, 'no run kept');
    await page.locator('#share').click();
    assert.equal(await page.locator('#runlink').inputValue(), `${BASE}#run=${kept.link}`);
    link = kept.link;
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });

  test('a shared link plays on the plain static server', async () => {
    assert.ok(link, 'the first test made no link');
    const page = await openGame(browser, `${server.url}#run=${link}`);
    await holdClock(page);
    await page.waitForFunction(() => Module.watch && Module.watch.started, null, { timeout: 30000 });
    for (let i = 0; i < 100 && !(await page.evaluate(() => Module.watch.ended)); ++i) await step(page, 10);
    assert.deepEqual(await page.evaluate(() => Module.watch.ended), { level: 1, ended: true, stars: 5 });
    assert.equal(await page.locator('#runtext').textContent(), 'Level 1: passed with 5 stars.');
    assert.deepEqual(page.problems, []);
    await page.context().close();
  });
});
