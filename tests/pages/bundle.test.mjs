// The bundle itself: the shipped package's files are there, nothing points at the network,
// and the vendored PDF renderer is exactly the npm package's.
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { describe, test } from 'node:test';
import { htmlDir } from './harness.mjs';
import { VENDORED, VENDORED_DIRS, vendoredName, vendorSource, vendorTarget } from './vendor-pdfjs.mjs';

const PACKAGE_FILES = ['js/tarvel.js', 'js/leafdeck.js', 'js/leafdeckpdf.js', 'css/tvk-style.css',
  'categoryfeed.html', 'rules.html', 'legacynewsfeed.html', 'magazine.html', 'home.html', 'index.html'];

function walk(dir) {
  return readdirSync(dir).flatMap((n) => {
    const p = join(dir, n);
    return statSync(p).isDirectory() ? walk(p) : [p];
  });
}

describe('page bundle', () => {
  test('every file of the shipped package list is there', () => {
    for (const f of PACKAGE_FILES) assert.ok(existsSync(join(htmlDir, f)), f);
    const listed = join(htmlDir, 'package.json');
    if (existsSync(listed)) {
      for (const f of JSON.parse(readFileSync(listed, 'utf8')).files) {
        assert.ok(existsSync(join(htmlDir, f.path, f.name)), `${f.path}${f.name} of package.json`);
      }
    }
  });

  test('pages and styles load nothing from the network', () => {
    const own = walk(htmlDir).filter((f) => /\.(html|css|js)$/.test(f) && !f.includes('/vendor/'));
    for (const f of own) {
      const text = readFileSync(f, 'utf8');
      const refs = [...text.matchAll(/(?:src|href)\s*=\s*["'](https?:)?\/\/|@import\s+url\(["']?https?:|url\(["']?https?:/g)];
      assert.deepEqual(refs.map((m) => m[0]), [], relative(htmlDir, f));
    }
  });

  test('the vendored pdf.js is the installed pdfjs-dist, with its licence', () => {
    for (const f of VENDORED) {
      assert.ok(readFileSync(join(vendorTarget, vendoredName(f))).equals(readFileSync(join(vendorSource, f))), `${f} differs: run npm run vendor`);
    }
    for (const d of VENDORED_DIRS) {
      for (const f of walk(join(vendorSource, d))) {
        assert.ok(readFileSync(join(vendorTarget, d, relative(join(vendorSource, d), f))).equals(readFileSync(f)), f);
      }
    }
    const { version } = JSON.parse(readFileSync(join(vendorSource, 'package.json'), 'utf8'));
    assert.match(readFileSync(join(vendorTarget, 'VERSION'), 'utf8'), new RegExp(`pdfjs-dist ${version.replace(/\./g, '\\.')} `));
  });
});
