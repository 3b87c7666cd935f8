// Drives the page templates in Debian's Chromium over a storage folder laid out like the app's:
// html/ (the bundle's page files), content/, magazines/, templates/, application.json, user.json.
import { execFileSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { deflateSync } from 'node:zlib';
import { createRequire } from 'node:module';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
export const htmlDir = resolve(process.env.TARVEL_HTML || join(here, '..', '..', 'bundle', 'html'));
export const artifactsDir = resolve(process.env.TARVEL_ARTIFACTS || join(here, '..', '..', 'build', 'pages-artifacts'));
const fixtureStorage = join(here, 'fixtures', 'storage');
const fixtureHtml = join(here, 'fixtures', 'html');

/** Every view of the pages, with the states that show other texts. */
export const EVERY_VIEW = [
  { view: 'home' }, { view: 'news' }, { view: 'news', data: '?42' }, { view: 'newsfeed' }, { view: 'social' },
  { view: 'videolist' }, { view: 'video', data: '?7' }, { view: 'imagelist' }, { hash: '#images/12' },
  { view: 'newsstand' }, { file: 'magazine.html', view: 'magazine.html', data: '301' }, { view: 'downloads' },
  { view: 'user' }, { view: 'userlogin' }, { view: 'userregister' }, { view: 'username' }, { view: 'messagecenter' },
  { view: 'legal' }, { view: 'tutorial' }, { view: 'profile' }, { view: 'members' },
  { view: 'offline', data: 'https://forum.example.org/', offline: true },
  { view: 'news', files: { 'content/articles.json': '[' } },
  { view: 'newsstand', files: { 'magazines/data.json': null, 'magazines/local.json': null } },
];

export const PHONE = { width: 360, height: 640 };
export const TABLET = { width: 800, height: 1280 };

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try { return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim(); } catch { /* next */ }
  }
  throw new Error('chromium is not on PATH (./run setup installs it)');
}

export async function launch() {
  const asRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    // The sandbox cannot run as root; ordinary users keep it.
    chromiumSandbox: !asRoot,
    args: ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--allow-file-access-from-files'],
  });
}

/* ---- small binary fixtures, made on the fly ---- */

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const len = Buffer.alloc(4); len.writeUInt32BE(data.length);
  const td = Buffer.concat([Buffer.from(type), data]);
  const crc = Buffer.alloc(4); crc.writeUInt32BE(crc32(td));
  return Buffer.concat([len, td, crc]);
}
/** A w×h PNG with a diagonal two-colour gradient. */
export function png(w, h, [r1, g1, b1], [r2, g2, b2]) {
  const rows = [];
  for (let y = 0; y < h; y++) {
    const row = Buffer.alloc(1 + w * 3);
    for (let x = 0; x < w; x++) {
      const t = (x + y) / (w + h);
      row[1 + x * 3] = r1 + (r2 - r1) * t; row[2 + x * 3] = g1 + (g2 - g1) * t; row[3 + x * 3] = b1 + (b2 - b1) * t;
    }
    rows.push(row);
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w, 0); ihdr.writeUInt32BE(h, 4); ihdr[8] = 8; ihdr[9] = 2;
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(Buffer.concat(rows))), chunk('IEND', Buffer.alloc(0))]);
}

/** A PDF whose pages each show one line of text. */
export function pdf(lines) {
  const objs = [];
  const pageIds = lines.map((_, i) => 4 + i * 2);
  objs[1] = '<< /Type /Catalog /Pages 2 0 R >>';
  objs[2] = `<< /Type /Pages /Kids [${pageIds.map((id) => `${id} 0 R`).join(' ')}] /Count ${lines.length} >>`;
  objs[3] = '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>';
  lines.forEach((text, i) => {
    const stream = `BT /F1 28 Tf 40 500 Td (${text}) Tj ET`;
    objs[4 + i * 2] = `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 420 595] /Resources << /Font << /F1 3 0 R >> >> /Contents ${5 + i * 2} 0 R >>`;
    objs[5 + i * 2] = `<< /Length ${stream.length} >>\nstream\n${stream}\nendstream`;
  });
  let out = '%PDF-1.4\n';
  const offsets = [];
  for (let id = 1; id < objs.length; id++) { offsets[id] = out.length; out += `${id} 0 obj\n${objs[id]}\nendobj\n`; }
  const xref = out.length;
  out += `xref\n0 ${objs.length}\n0000000000 65535 f \n`;
  for (let id = 1; id < objs.length; id++) out += `${String(offsets[id]).padStart(10, '0')} 00000 n \n`;
  out += `trailer\n<< /Size ${objs.length} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(out, 'latin1');
}

const IMAGES = {
  'content/images/articles/42/main.png': [[31, 95, 191], [240, 120, 40]],
  'content/images/articles/42/coast.png': [[240, 120, 40], [60, 20, 90]],
  'content/images/articles/41/main.png': [[20, 120, 80], [200, 220, 90]],
  'content/images/videos/v7/dQw4w9WgXcQ.jpg': [[80, 20, 20], [220, 80, 60]],
  'content/images/galeries/g12/one.png': [[10, 60, 120], [120, 200, 240]],
  'content/images/galeries/g12/two.png': [[120, 60, 10], [240, 200, 120]],
  'content/images/galeries/g12/three.png': [[40, 40, 40], [200, 200, 200]],
  'content/images/galeries/g13/a.png': [[230, 240, 250], [120, 140, 170]],
  'content/images/feeditems/f91/shot.png': [[50, 50, 90], [150, 90, 200]],
  'content/images/feeditems/f90/preview.png': [[90, 20, 60], [250, 100, 100]],
  'content/images/covers/301.jpg': [[30, 60, 110], [220, 230, 255]],
  'content/images/covers/302.jpg': [[110, 40, 30], [255, 210, 160]],
  'content/images/downloads/music.png': [[20, 20, 60], [90, 60, 160]],
  'content/images/downloads/theme.png': [[60, 20, 20], [200, 90, 60]],
  'content/images/downloads/coast.png': [[240, 120, 40], [60, 20, 90]],
  'content/images/packshot.png': [[20, 30, 60], [180, 60, 40]],
  'content/images/icon/pc.png': [[60, 60, 60], [160, 160, 160]],
};

/**
 * A fresh storage folder: the page bundle as html/, the fixture files beside it.
 * `files` replaces fixture files ({path: text|Buffer}) or removes them (null).
 */
export function makeStorage(files = {}) {
  const root = mkdtempSync(join(tmpdir(), 'tarvel-pages-'));
  cpSync(htmlDir, join(root, 'html'), { recursive: true });
  // language.json ships with the core's work; a copy of its form stands in until it is there.
  if (!existsSync(join(root, 'html', 'language.json'))) cpSync(join(fixtureHtml, 'language.json'), join(root, 'html', 'language.json'));
  cpSync(fixtureStorage, root, { recursive: true });
  for (const [path, [a, b]] of Object.entries(IMAGES)) put(root, path, png(160, 90, a, b));
  put(root, 'magazines/301/magazine.pdf', pdf(['Winter issue, page one', 'Page two: the harbour', 'Page three']));
  for (const [path, content] of Object.entries(files)) {
    if (content === null) rmSync(join(root, path), { recursive: true, force: true });
    else put(root, path, typeof content === 'string' || Buffer.isBuffer(content) ? content : JSON.stringify(content));
  }
  return { root, put: (path, content) => put(root, path, content), cleanup: () => rmSync(root, { recursive: true, force: true }) };
}

function put(root, path, content) {
  const file = join(root, path);
  mkdirSync(dirname(file), { recursive: true });
  writeFileSync(file, content);
}

/* ---- app-calls ---- */

const BASE64 = /^[A-Za-z0-9+/]*={0,2}$/;

/** The command object of an app-call address; throws when the address is not well formed. */
export function decodeAppCall(url) {
  const prefix = 'http://appcall/';
  if (!url.startsWith(prefix)) throw new Error(`not an app-call: ${url}`);
  const payload = url.slice(prefix.length);
  if (!BASE64.test(payload) || payload.length % 4) throw new Error(`payload is not standard base64: ${payload}`);
  return JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(Buffer.from(payload, 'base64')));
}

export function viewQuery(view, data = '') {
  return Buffer.from(JSON.stringify({ view, data }), 'utf8').toString('base64');
}

/**
 * Opens a page of the storage folder in a new context. Every app-call is captured when the page
 * asks for the navigation, as the app's web view sees it, and answered with 204 (the page stays,
 * as when the app cancels it); every other request to the network is refused and recorded.
 */
export async function openPage(browser, storage, { view, data = '', file = 'index.html', hash = '', query, viewport = PHONE, offline = false, remote, locale = 'en-US' } = {}) {
  const context = await browser.newContext({ viewport, deviceScaleFactor: 1, locale });
  const calls = [];
  const network = [];
  const errors = [];
  await context.route('http://appcall/**', (route) => route.fulfill({ status: 204 }).catch(() => {}));
  await context.route(/^https?:\/\/(?!appcall\/)/, (route) => {
    network.push(route.request().url());
    if (remote) return route.fulfill(remote(route.request().url()));
    return route.abort();
  });
  // The device's connectivity as the page sees it; app-calls never reach the network anyway.
  if (offline) await context.addInitScript(() => Object.defineProperty(Navigator.prototype, 'onLine', { get: () => false }));
  const page = await context.newPage();
  page.on('pageerror', (e) => errors.push(e.message));
  // Earlier than a request: a busy machine cannot make the test miss a call that the page sent.
  const cdp = await context.newCDPSession(page);
  await cdp.send('Page.enable');
  cdp.on('Page.frameRequestedNavigation', (e) => {
    if (e.url.startsWith('http://appcall/')) calls.push(decodeAppCall(e.url));
  });
  const q = query !== undefined ? query : view !== undefined ? viewQuery(view, data) : '';
  const url = pathToFileURL(join(storage.root, 'html', file)).href + (q ? `?${q}` : '') + hash;
  // Not "load": the page's own app-calls are navigations that the default wait would follow.
  await page.goto(url, { waitUntil: 'commit', timeout: 10000 });
  return { page, context, calls, network, errors, url, close: () => context.close() };
}

/** Waits until the page has rendered and told the app so. */
export async function rendered(opened, timeout = 10000) {
  await opened.page.waitForFunction(() => document.documentElement.dataset.rendered, null, { timeout });
  await waitForCall(opened, 'loadingComplete', timeout);
  const state = await opened.page.evaluate(() => document.documentElement.dataset.rendered);
  // An error state's report follows the completion; let it out before the test goes on.
  if (state === 'error') await waitForCall(opened, 'articleError', timeout);
  return state;
}

export async function waitForCall(opened, action, timeout = 5000, count = 1) {
  const start = Date.now();
  while (opened.calls.filter((c) => c.action === action).length < count) {
    if (Date.now() - start > timeout) {
      throw new Error(`no "${action}" app-call within ${timeout} ms; seen: ${JSON.stringify(opened.calls)}`);
    }
    await new Promise((r) => setTimeout(r, 20));
  }
  return opened.calls.filter((c) => c.action === action)[count - 1];
}

/** Calls made after the page said it was loaded: the ones a user's tap caused. */
export function userCalls(opened) {
  const i = opened.calls.findIndex((c) => c.action === 'loadingComplete');
  return opened.calls.slice(i + 1);
}

export async function screenshot(opened, name) {
  mkdirSync(artifactsDir, { recursive: true });
  await opened.page.screenshot({ path: join(artifactsDir, `${name}.png`), fullPage: false });
}

/* ---- accessibility ---- */

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

/** axe-core's serious and critical findings on the page, one line each with its elements. */
export async function violations(page) {
  await page.evaluate(axeSource);
  const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
  return result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id}: ${v.help}\n  ${v.nodes.map((n) => n.target.join(' ')).join('\n  ')}`);
}

