// A page on screen shows rewritten page files without being left: the app calls Leafdeck.refresh
// with the files' addresses (as its runJavaScript does), the page reads them again and keeps its
// place. Also: what an empty list says offline, outside links, an HTML issue without its page.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launch, makeStorage, openPage, rendered, userCalls, waitForCall } from './harness.mjs';

const fixture = (p) => JSON.parse(readFileSync(join(import.meta.dirname, 'fixtures', 'storage', p), 'utf8'));

function posts(n, text = (i) => `Post number ${i}`) {
  const social = fixture('content/social.json');
  social.items = Array.from({ length: n }, (_, i) => ({ id: `p${i}`, text: text(i), posted: 1766451600000 - i * 60000, feedID: 3, url: '' }));
  return social;
}

async function refresh(opened, files) {
  return opened.page.evaluate((f) => window.Leafdeck.refresh(f), files);
}

describe('page files rewritten while the page is on screen', () => {
  let browser;
  before(async () => { browser = await launch(); });
  after(async () => { await browser?.close(); });

  async function withPage(files, open, body) {
    const storage = makeStorage(files);
    const opened = await openPage(browser, storage, open);
    try {
      assert.equal(await rendered(opened), 'ok');
      await body(opened, storage);
      assert.deepEqual(opened.errors, []);
    } finally { await opened.close(); storage.cleanup(); }
  }

  test('the news feed shows the posts that came after its first visit', () =>
    withPage({ 'content/social.json': posts(1) }, { view: 'newsfeed' }, async (opened, storage) => {
      assert.equal(await opened.page.locator('.post').count(), 1);
      storage.put('content/social.json', JSON.stringify(posts(9)));
      assert.equal(await refresh(opened, ['../content/social.json']), true);
      assert.equal(await opened.page.locator('.post').count(), 8, 'the first screen of nine posts');
      assert.ok(await opened.page.isVisible('text=Post number 0'));
      assert.ok(!userCalls(opened).some((c) => c.action === 'waitLoading' || c.action === 'loadingComplete'),
        'a refresh is no page load');
    }));

  test('a refresh keeps the scroll position and the entries shown', () =>
    withPage({ 'content/social.json': posts(60) }, { view: 'newsfeed' }, async (opened, storage) => {
      const page = opened.page;
      // Scroll far enough that the list has shown more than its first screen.
      for (let i = 0; i < 6; i++) { await page.mouse.wheel(0, 2000); await page.waitForTimeout(50); }
      await page.evaluate(() => window.scrollTo(0, 2500));
      const shownBefore = await page.locator('.post').count();
      const y = await page.evaluate(() => window.scrollY);
      assert.ok(shownBefore > 8 && y > 2000, `${shownBefore} posts, at ${y}`);
      storage.put('content/social.json', JSON.stringify(posts(60, (i) => (i === 0 ? 'An edited first post' : `Post number ${i}`))));
      assert.equal(await refresh(opened, ['../content/social.json']), true);
      assert.ok(await page.locator('text=An edited first post').count() === 1);
      assert.ok(await page.locator('.post').count() >= shownBefore);
      assert.equal(await page.evaluate(() => window.scrollY), y);
    }));

  test('the newsstand shows an issue that arrived on the device as readable', () =>
    withPage({}, { view: 'newsstand' }, async (opened, storage) => {
      const page = opened.page;
      assert.ok(await page.isVisible('button[aria-label="Download Issue #4 (new)"]'));
      const local = fixture('magazines/local.json');
      local['303'] = { ...fixture('magazines/data.json').newsstand.issues.find((i) => i.issueid === '303'), path: '../magazines/' };
      storage.put('magazines/local.json', JSON.stringify(local));
      assert.equal(await refresh(opened, ['../magazines/local.json']), true);
      assert.ok(await page.isVisible('button[aria-label="Delete Issue #4 (new)"]'));
      assert.equal(await page.locator('button[aria-label="Download Issue #4 (new)"]').count(), 0);
    }));

  test('an enlarged image stays open while its gallery is refreshed', () =>
    withPage({}, { hash: '#images/12' }, async (opened, storage) => {
      const page = opened.page;
      await page.click('.view-gallery .tile >> nth=1');
      await page.waitForSelector('.lightbox');
      const articles = fixture('content/articles.json');
      articles.data.images[0].title = 'Concept art, revised';
      storage.put('content/articles.json', JSON.stringify(articles));
      assert.equal(await refresh(opened, ['../content/articles.json']), true);
      assert.ok(await page.isVisible('text=Concept art, revised'));
      assert.ok(await page.isVisible('.lightbox'), 'the enlarged image is still open');
      assert.ok((await page.innerText('.lightbox')).includes('2 / 3'));
    }));

  test('a file the view does not read changes nothing on screen', () =>
    withPage({}, { view: 'videolist' }, async (opened) => {
      assert.equal(await refresh(opened, ['../magazines/local.json']), false);
      assert.equal(await opened.page.evaluate(() => document.documentElement.dataset.refreshed), undefined);
    }));

  test('a file that cannot be read on a refresh leaves what is on screen', () =>
    withPage({}, { view: 'news' }, async (opened, storage) => {
      storage.put('content/articles.json', '{"data": {"news": [');
      assert.equal(await refresh(opened, ['../content/articles.json']), false);
      assert.ok(await opened.page.isVisible('text=Patch 2.3.1 notes'));
    }));
});

describe('what an empty list says', () => {
  let browser;
  before(async () => { browser = await launch(); });
  after(async () => { await browser?.close(); });

  for (const [name, offline, text] of [['offline', true, 'You are offline'], ['online', false, 'Content is updating']]) {
    test(name, async () => {
      const storage = makeStorage({ 'content/social.json': null });
      const opened = await openPage(browser, storage, { view: 'newsfeed', offline });
      try {
        assert.equal(await rendered(opened), 'ok');
        const body = await opened.page.innerText('main');
        assert.ok(body.includes(text), body);
      } finally { await opened.close(); storage.cleanup(); }
    });
  }
});

describe('the app says its servers cannot be reached', () => {
  let browser;
  before(async () => { browser = await launch(); });
  after(async () => { await browser?.close(); });

  test('an empty list follows what the app says, whatever the web view thinks', async () => {
    const storage = makeStorage({ 'content/social.json': null });
    const opened = await openPage(browser, storage, { view: 'newsfeed' });
    try {
      assert.equal(await rendered(opened), 'ok');
      assert.ok((await opened.page.innerText('main')).includes('Content is updating'));
      assert.equal(await opened.page.evaluate(() => window.Leafdeck.setOnline(false)), true);
      assert.ok((await opened.page.innerText('main')).includes('You are offline'));
      assert.equal(await opened.page.evaluate(() => window.Leafdeck.setOnline(false)), false, 'no change, no redraw');
      await opened.page.evaluate(() => window.Leafdeck.setOnline(true));
      assert.ok((await opened.page.innerText('main')).includes('Content is updating'));
    } finally { await opened.close(); storage.cleanup(); }
  });
});

describe('links and issues', () => {
  let browser;
  before(async () => { browser = await launch(); });
  after(async () => { await browser?.close(); });

  test('a store link in an article goes to the app, a script link never reaches the page', async () => {
    const articles = fixture('content/articles.json');
    articles.data.news[0].main = '<p><a href="market://details?id=com.tarvel.mobile.x">Rate us</a> '
      + '<a href="javascript:window.injected=1">Script</a> <a href="data:text/html,x">Data</a></p>';
    const storage = makeStorage({ 'content/articles.json': articles });
    const opened = await openPage(browser, storage, { view: 'news', data: '?42' });
    try {
      assert.equal(await rendered(opened), 'ok');
      await opened.page.click('text=Rate us');
      await waitForCall(opened, 'openexternal');
      assert.deepEqual(userCalls(opened), [{ action: 'openexternal', url: 'market://details?id=com.tarvel.mobile.x' }]);
      assert.equal(await opened.page.locator('a[href^="javascript:"], a[href^="data:"]').count(), 0);
    } finally { await opened.close(); storage.cleanup(); }
  });

  test('an HTML issue without its start page says so and stays', async () => {
    const storage = makeStorage({ 'magazines/302/index.html': null });
    const opened = await openPage(browser, storage, { file: 'magazine.html', view: 'magazine.html', data: '302' });
    try {
      assert.equal(await rendered(opened), 'ok');
      assert.ok((await opened.page.innerText('main')).includes('This issue cannot be opened'));
      assert.match(opened.page.url(), /magazine\.html/);
    } finally { await opened.close(); storage.cleanup(); }
  });
});
