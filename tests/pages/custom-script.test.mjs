// A build's own script (js/custom.js, from the package server's custom/<game>/): every page loads
// it after the app's scripts, and a page renders all the same when there is none or it fails.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { htmlDir, launch, makeStorage, openPage, rendered } from './harness.mjs';

const PAGES = [
  { file: 'index.html', view: 'news' },
  { file: 'home.html' },
  { file: 'categoryfeed.html', view: 'categoryfeed', data: 'Community' },
  { file: 'rules.html' },
  { file: 'legacynewsfeed.html' },
  { file: 'magazine.html', view: 'magazine.html', data: '301' },
];

// What the page had when the script ran, and how often it ran.
const RECORDING = `document.documentElement.dataset.custom = (document.documentElement.dataset.custom || "")
  + [typeof Tarvel, typeof Leafdeck, document.readyState].join(" ") + ";";`;

const SCRIPTS = [
  { name: 'with the build\'s script', script: RECORDING, ran: 'object object interactive;', errors: [] },
  { name: 'without one', script: null, ran: null, errors: [] },
  { name: 'with one that throws', script: 'throw new Error("the build\'s own fault");', ran: null, errors: ['the build\'s own fault'] },
];

describe('a build\'s own script', () => {
  let browser;
  before(async () => { browser = await launch(); });
  after(async () => { await browser?.close(); });

  test('every page of the bundle is listed here', () => {
    const pages = readdirSync(htmlDir).filter((f) => f.endsWith('.html')).sort();
    assert.deepEqual(pages, PAGES.map((p) => p.file).sort());
    for (const f of pages) {
      const scripts = [...readFileSync(join(htmlDir, f), 'utf8').matchAll(/<script src="([^"]+)"/g)].map((m) => m[1]);
      assert.equal(scripts.at(-1), 'js/custom.js', `${f}: the build's script comes after the app's`);
    }
  });

  for (const page of PAGES) {
    for (const s of SCRIPTS) {
      test(`${page.file} ${s.name}`, async () => {
        const storage = makeStorage({ 'html/js/custom.js': s.script });
        const opened = await openPage(browser, storage, page);
        try {
          assert.notEqual(await rendered(opened), 'error');
          assert.equal(await opened.page.evaluate(() => document.documentElement.dataset.custom ?? null), s.ran);
          assert.deepEqual(opened.errors, s.errors);
          assert.deepEqual(opened.network, []);
        } finally { await opened.close(); storage.cleanup(); }
      });
    }
  }
});
