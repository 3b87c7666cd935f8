// Languages: every language has every key, every key the pages and the app ask for is there,
// and a page in another language shows only that language's texts.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { EVERY_VIEW, htmlDir, launch, makeStorage, openPage, rendered } from './harness.mjs';

const languages = JSON.parse(readFileSync(join(htmlDir, 'language.json'), 'utf8')).language;
const en = languages.en;
const srcDir = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'src');

function walk(dir, keep) {
  return readdirSync(dir).flatMap((n) => {
    const p = join(dir, n);
    if (statSync(p).isDirectory()) return n === 'vendor' ? [] : walk(p, keep);
    return keep(p) ? [p] : [];
  });
}

/** Keys named in code: literal ones, and those built from a literal and an index (key + 0..9). */
function keysIn(files, pattern) {
  const found = new Set();
  for (const f of files) {
    for (const m of readFileSync(f, 'utf8').matchAll(pattern)) {
      if (m[2] !== undefined) { for (const k of Object.keys(en)) if (new RegExp(`^${m[1]}\\d+$`).test(k)) found.add(k); }
      else found.add(m[1]);
    }
  }
  return found;
}

describe('languages', () => {
  test('"en" and at least one more language, each with exactly the keys of "en"', () => {
    assert.ok(Object.keys(languages).length >= 2);
    for (const [code, texts] of Object.entries(languages)) {
      assert.deepEqual(Object.keys(texts).filter((k) => !(k in en)), [], `${code} has keys "en" lacks`);
      assert.deepEqual(Object.keys(en).filter((k) => !(k in texts)), [], `${code} lacks keys`);
      for (const [k, t] of Object.entries(texts)) {
        assert.ok(typeof t === 'string' && t.trim() !== '', `${code}.${k} is empty`);
        for (const p of ['XXX', 'YYY']) assert.equal(t.includes(p), en[k].includes(p), `${code}.${k}: placeholder ${p}`);
      }
    }
  });

  test('every key the pages ask for is in the file', () => {
    const pages = walk(htmlDir, (p) => /\.(js|html)$/.test(p));
    const keys = keysIn(pages, /(?:\btext\(|data-title=)"([A-Za-z_0-9]+)"(\s*\+)?/g);
    assert.ok(keys.size > 50);
    assert.deepEqual([...keys].filter((k) => !(k in en)), []);
  });

  test('every key the app asks for is in the file', () => {
    const sources = walk(srcDir, (p) => p.endsWith('.cpp'));
    // LanguageManager::key("x") or key("x"); a JSON writer's member .key("x") names no text.
    const keys = keysIn(sources, /(?<!\.)\b(?:key|getKey)\("([A-Za-z_0-9]+)"\)/g);
    assert.ok(keys.size > 20);
    assert.deepEqual([...keys].filter((k) => !(k in en)), []);
  });
});

describe('a page in German', () => {
  let browser;
  before(async () => { browser = await launch(); });
  after(async () => { await browser?.close(); });

  const eva = (opened, fn, arg) => opened.page.evaluate(fn, arg);

  test('the language follows the browser, by full code, then base language, then "en"', async () => {
    const storage = makeStorage();
    const cases = [['de-DE', 'de'], ['de-AT', 'de'], ['fr-FR', 'en']];
    try {
      for (const [locale, want] of cases) {
        const opened = await openPage(browser, storage, { view: 'newsstand', locale });
        try {
          await rendered(opened);
          assert.equal(await eva(opened, () => [Tarvel.language(), document.documentElement.lang].join()), `${want},${want}`, locale);
        } finally { await opened.close(); }
      }
    } finally { storage.cleanup(); }
  });

  test('dates, relative times and numbers in German', async () => {
    const storage = makeStorage();
    const opened = await openPage(browser, storage, { view: 'legal', locale: 'de-DE' });
    try {
      await rendered(opened);
      const now = Date.UTC(2026, 2, 10, 12, 0, 0);
      const cases = [[now - 20e3, 'jetzt'], [now - 5 * 60e3, 'vor 5 Minuten'], [now - 30 * 3600e3, 'gestern'],
        [now - 40 * 86400e3, '29. Jan. 2026']];
      for (const [t, want] of cases) assert.equal(await eva(opened, ([x, n]) => Tarvel.relativeTime(x, n), [t, now]), want);
      assert.equal(await eva(opened, () => Tarvel.number(12345)), '12.345');
    } finally { await opened.close(); storage.cleanup(); }
  });

  // English that differs from its German text, or a key shown as itself, is a text without a key.
  const english = new Map(Object.entries(en).filter(([k, t]) => t !== languages.de[k]).map(([k, t]) => [t.trim(), k]));
  const values = new Set(Object.values(en).concat(Object.values(languages.de)).map((t) => t.trim()));
  const bareKeys = new Set(Object.keys(en).filter((k) => !values.has(k)));

  for (const v of EVERY_VIEW) {
    const name = [v.file, v.view, v.data, v.hash, v.files ? 'with broken or missing files' : ''].filter(Boolean).join(' ');
    test(`no English and no bare key on ${name}`, async () => {
      const storage = makeStorage(v.files);
      const opened = await openPage(browser, storage, { ...v, locale: 'de-DE' });
      try {
        await rendered(opened);
        const shown = await eva(opened, () => {
          const out = [document.title];
          const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
          while (walker.nextNode()) out.push(walker.currentNode.nodeValue);
          for (const el of document.querySelectorAll('[aria-label],[placeholder],[title],[alt]')) {
            for (const a of ['aria-label', 'placeholder', 'title', 'alt']) if (el.hasAttribute(a)) out.push(el.getAttribute(a));
          }
          return out.flatMap((t) => t.split(' · ')).map((t) => t.trim()).filter(Boolean);
        });
        const leaks = shown.filter((t) => english.has(t) || bareKeys.has(t));
        assert.deepEqual(leaks, []);
      } finally { await opened.close(); storage.cleanup(); }
    });
  }
});
