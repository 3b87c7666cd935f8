// Empty and broken page files: an empty state that says what is going on, or "articleError"
// with a retry; never a blank page.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launch, makeStorage, openPage, png, rendered, screenshot, waitForCall } from './harness.mjs';

const EMPTY_ARTICLES = { data: { news: [], images: [], videos: [] }, articleSources: [] };

// files: replaced (null: removed); expect: 'ok' with a text on screen, or 'error' (articleError)
const CASES = [
  { name: 'news, no page file yet', view: 'news', files: { 'content/articles.json': null }, expect: 'ok', text: 'No news yet' },
  { name: 'news, empty lists', view: 'news', files: { 'content/articles.json': EMPTY_ARTICLES }, expect: 'ok', text: 'No news yet' },
  { name: 'news, entries without fields', view: 'news', files: { 'content/articles.json': { data: { news: [{ id: 5 }, null, 'x'] } } }, expect: 'ok', text: 'Article' },
  { name: 'news, broken file', view: 'news', files: { 'content/articles.json': '{"data": {"news": [' }, expect: 'error' },
  { name: 'article not in the file', view: 'news', data: '?999', expect: 'error' },
  { name: 'home, no news yet', view: 'home', files: { 'content/articles.json': EMPTY_ARTICLES, 'application.json': null }, expect: 'ok', text: 'No news yet' },
  { name: 'social, no page file yet', view: 'social', files: { 'content/social.json': null }, expect: 'ok', text: 'Nothing posted yet' },
  { name: 'social, items not a list', view: 'newsfeed', files: { 'content/social.json': { feeds: 3, items: {} } }, expect: 'ok', text: 'Nothing posted yet' },
  { name: 'social, broken file', view: 'social', files: { 'content/social.json': 'not json' }, expect: 'error' },
  { name: 'videos, empty', view: 'videolist', files: { 'content/articles.json': EMPTY_ARTICLES }, expect: 'ok', text: 'No videos yet' },
  { name: 'video not in the list', view: 'video', data: '?77', expect: 'error' },
  { name: 'galleries, empty', view: 'imagelist', files: { 'content/articles.json': EMPTY_ARTICLES }, expect: 'ok', text: 'No galleries yet' },
  { name: 'gallery without images', hash: '#images/12', files: { 'content/articles.json': { data: { images: [{ id: 12, title: 'Bare', images: [] }] } } }, expect: 'ok', text: 'This gallery has no images yet' },
  { name: 'newsstand, no files yet', view: 'newsstand', files: { 'magazines/data.json': null, 'magazines/local.json': null }, expect: 'ok', text: 'No issues yet' },
  { name: 'newsstand, no issues', view: 'newsstand', files: { 'magazines/data.json': { newsstand: { issues: [] } }, 'magazines/local.json': {} }, expect: 'ok', text: 'No issues yet' },
  { name: 'newsstand, offline: the issues on the device stay', view: 'newsstand', files: { 'magazines/data.json': null }, expect: 'ok', text: 'Issue #2' },
  { name: 'newsstand, broken local list', view: 'newsstand', files: { 'magazines/local.json': '{' }, expect: 'error' },
  { name: 'magazine, no PDF in the issue folder', file: 'magazine.html', view: 'magazine.html', data: '303', expect: 'error' },
  { name: 'magazine, a damaged PDF', file: 'magazine.html', view: 'magazine.html', data: '301', files: { 'magazines/301/magazine.pdf': 'this is not a pdf' }, expect: 'error' },
  { name: 'downloads, no file yet', view: 'downloads', files: { 'content/downloads.json': null }, expect: 'ok', text: 'No downloads yet' },
  { name: 'downloads, a category without items', view: 'downloads', files: { 'content/downloads.json': { downloadcategories: [{ name: 'Soon' }] } }, expect: 'ok', text: 'Soon' },
  { name: 'user, no record yet', view: 'user', files: { 'user.json': null }, expect: 'ok', text: 'You are not logged in.' },
  { name: 'user, three-letter e-mail counts as logged out', view: 'user', files: { 'user.json': { email: 'a@b', username: 'x' } }, expect: 'ok', text: 'You are not logged in.' },
  { name: 'legal, no application data', view: 'legal', files: { 'application.json': null }, expect: 'ok', text: 'No legal notes yet' },
  { name: 'unknown view', view: 'nosuchview', expect: 'ok', text: 'This page is not available' },
  { name: 'a query that is not base64 JSON', query: '%%%not-base64', expect: 'ok', text: 'Latest news' },
];

describe('empty and broken page files', () => {
  let browser;
  before(async () => { browser = await launch(); });
  after(async () => { await browser?.close(); });

  for (const c of CASES) {
    test(c.name, async () => {
      const storage = makeStorage(c.files);
      const opened = await openPage(browser, storage, c);
      try {
        assert.equal(await rendered(opened), c.expect);
        const body = (await opened.page.innerText('main')).trim();
        assert.ok(body.length > 0, 'the page is blank');
        if (c.expect === 'error') {
          await waitForCall(opened, 'articleError');
          assert.ok(body.includes('Oops!'), body);
          assert.ok(await opened.page.isVisible('text=Try again'));
        } else {
          assert.ok(body.includes(c.text), `"${c.text}" not in:\n${body}`);
          await opened.page.waitForTimeout(100);
          assert.ok(!opened.calls.some((x) => x.action === 'articleError'));
        }
        assert.deepEqual(opened.errors, []);
        if (c.name === 'newsstand, no issues') await screenshot(opened, 'newsstand-empty');
      } finally {
        await opened.close();
        storage.cleanup();
      }
    });
  }

  test('an image that is not there yet keeps its placeholder, and shows once it arrives', async () => {
    const storage = makeStorage();
    const opened = await openPage(browser, storage, { view: 'news' });
    try {
      await rendered(opened);
      const missing = opened.page.locator('.ph:has(img[src*="articles/40/missing.png"])');
      await missing.waitFor();
      await opened.page.waitForFunction(() => document.querySelector('.ph:has(img[src*="articles/40/missing.png"])').classList.contains('missing'));
      storage.put('content/images/articles/40/missing.png', png(40, 30, [0, 0, 0], [255, 255, 255]));
      await opened.page.waitForFunction(() => document.querySelector('.ph:has(img[src*="articles/40/missing.png"])').classList.contains('loaded'), null, { timeout: 10000 });
    } finally { await opened.close(); storage.cleanup(); }
  });

  test('offline view: online it replaces itself by the remote page', async () => {
    const storage = makeStorage();
    const opened = await openPage(browser, storage, {
      view: 'offline', data: 'https://forum.example.org/board',
      remote: () => ({ status: 200, contentType: 'text/html', body: '<title>Forum</title><h1>The forum</h1>' }),
    });
    try {
      await opened.page.waitForSelector('text=The forum');
      assert.deepEqual(opened.network, ['https://forum.example.org/board']);
      assert.equal(opened.calls[0].action, 'waitLoading');
    } finally { await opened.close(); storage.cleanup(); }
  });

  test('offline view: online, a remote page that never comes leaves a way to try again', async () => {
    const storage = makeStorage();
    // 204: the navigation ends without a page, as when the app cancels a load that failed.
    const opened = await openPage(browser, storage, { view: 'offline', data: 'https://forum.example.org/board', remote: () => ({ status: 204 }) });
    try {
      await opened.page.waitForSelector('text=Try again', { timeout: 10000 });
      assert.ok((await opened.page.innerText('main')).includes('You are offline'));
      await opened.page.click('text=Try again');
      await opened.page.waitForFunction(() => performance.getEntriesByType('navigation')[0].type === 'reload', null, { timeout: 5000 });
      await opened.page.waitForFunction(() => !document.body.innerText.includes('Try again'), null, { timeout: 5000 });
      for (const end = Date.now() + 5000; opened.network.length < 2 && Date.now() < end;) await new Promise((r) => setTimeout(r, 20));
      assert.deepEqual(opened.network, ['https://forum.example.org/board', 'https://forum.example.org/board']);
    } finally { await opened.close(); storage.cleanup(); }
  });

  test('offline view: an address that is not a web page is not followed', async () => {
    const storage = makeStorage();
    const opened = await openPage(browser, storage, { view: 'offline', data: 'javascript:alert(1)' });
    try {
      assert.equal(await rendered(opened), 'ok');
      assert.ok((await opened.page.innerText('main')).includes('This page is not available'));
      assert.deepEqual(opened.network, []);
    } finally { await opened.close(); storage.cleanup(); }
  });
});
