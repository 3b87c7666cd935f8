// The package as the demo server serves it, laid over the bundle as the app's sync would: its
// styles pass the same axe checks, and colours of the package's CSS that would be hard to read
// are dropped by the pages themselves.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { EVERY_VIEW, launch, makeStorage, openPage, rendered, violations } from './harness.mjs';

const serverBinary = process.env.TARVEL_DEMO_SERVER;
const serverData = process.env.TARVEL_SERVER_DATA;
const APP_ID = 'com.tarvel.mobile.demo';

/** Starts the demo server on a free loopback port; resolves once it listens. */
function startServer() {
  const db = mkdtempSync(join(tmpdir(), 'tarvel-served-'));
  const child = spawn(serverBinary, ['--port', '0', '--data', serverData, '--db', join(db, 'accounts.db')], { stdio: ['ignore', 'pipe', 'inherit'] });
  const stop = () => { child.kill('SIGTERM'); rmSync(db, { recursive: true, force: true }); };
  return new Promise((resolve, reject) => {
    let out = '';
    child.on('error', reject);
    child.on('exit', (code) => reject(new Error(`demo server ended (${code}) before it listened`)));
    child.stdout.on('data', (d) => {
      out += d;
      const m = /listening on (http:\/\/127\.0\.0\.1:\d+)\//.exec(out);
      if (m) resolve({ origin: m[1], stop });
    });
  });
}

/** The package list's files that the server has, for the demo build: {html path: bytes}. */
async function servedPackage(origin) {
  const get = (path) => fetch(origin + path, { signal: AbortSignal.timeout(5000) });
  const list = await (await get('/package/package.json')).json();
  const entries = list.files.map((e) => ({ ...e, from: '' }))
    .concat((list.custom?.[APP_ID] || []).map((e) => ({ ...e, from: `custom/${APP_ID.split('.').pop()}` })));
  const files = {};
  for (const e of entries) {
    const res = await get(`/package/files/${e.from}${e.path}${e.name}`);
    if (res.ok) files[`html${e.path}${e.name}`] = Buffer.from(await res.arrayBuffer());
  }
  return files;
}

describe('the served package', { skip: !serverBinary && 'TARVEL_DEMO_SERVER is not set' }, () => {
  let browser, server, files;
  before(async () => {
    server = await startServer();
    files = await servedPackage(server.origin);
    browser = await launch();
  });
  after(async () => { await browser?.close(); server?.stop(); });

  test('holds the demo build\'s own styles', () => {
    assert.ok(files['html/css/custom.css']?.length > 0, Object.keys(files).join());
  });

  // A mark beside a centred line points at nothing: only headings that start at the left take it.
  test('marks headings at their side only where they are not centred', async () => {
    const centredAndMarked = [];
    let marked = 0;
    for (const v of EVERY_VIEW) {
      const storage = makeStorage({ ...files, ...v.files });
      const opened = await openPage(browser, storage, v);
      try {
        await rendered(opened);
        const headings = await opened.page.$$eval('h1, h2, .headline', (all) => all.filter((el) => el.getClientRects().length > 0)
          .map((el) => { const s = getComputedStyle(el); return { text: el.textContent, align: s.textAlign, bar: parseFloat(s.borderLeftWidth) }; }));
        marked += headings.filter((h) => h.bar > 0).length;
        for (const h of headings) if (h.align === 'center' && h.bar > 0) centredAndMarked.push(`${v.view || v.file || v.hash}: ${h.text}`);
      } finally { await opened.close(); storage.cleanup(); }
    }
    assert.ok(marked > 0, 'the package\'s style marks no heading at all');
    assert.deepEqual(centredAndMarked, []);
  });

  for (const v of EVERY_VIEW) {
    const name = [v.file, v.view, v.data, v.hash, v.files ? 'with broken or missing files' : ''].filter(Boolean).join(' ');
    test(`axe on ${name}`, async () => {
      const storage = makeStorage({ ...files, ...v.files });
      const opened = await openPage(browser, storage, v);
      try {
        await rendered(opened);
        assert.deepEqual(await violations(opened.page), []);
      } finally { await opened.close(); storage.cleanup(); }
    });
  }
});

describe('the contrast guard over the package\'s CSS', () => {
  let browser;
  before(async () => { browser = await launch(); });
  after(async () => { await browser?.close(); });

  test('drops hard-to-read text and background colours, keeps readable ones', async () => {
    const css = [
      'h1, h2 { color: #41ad49; }',                     // 2.6:1 on the page
      '@media (min-width: 1px) { .badge { color: rgb(150, 150, 150); } }',
      '.card { background-color: #333333; }',          // dark behind dark text
      '.lead { color: #1e5a2a; }', 'p { color: var(--tvk-text); }',
    ].join('\n');
    const storage = makeStorage({ 'html/css/custom.css': css });
    const opened = await openPage(browser, storage, { view: 'news' });
    try {
      await rendered(opened);
      const rules = await opened.page.evaluate(() => {
        const sheet = [...document.styleSheets].find((s) => s.href && s.href.endsWith('/css/custom.css'));
        const out = [];
        const walk = (r) => { if (r.cssRules) [...r.cssRules].forEach(walk); if (r.style) out.push(`${r.selectorText}{${r.style.cssText}}`); };
        [...sheet.cssRules].forEach(walk);
        return out;
      });
      assert.deepEqual(rules, ['h1, h2{}', '.badge{}', '.card{}', '.lead{color: rgb(30, 90, 42);}', 'p{color: var(--tvk-text);}']);
      assert.deepEqual(await violations(opened.page), []);
    } finally { await opened.close(); storage.cleanup(); }
  });
});
