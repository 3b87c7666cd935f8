// Every view renders its fixture data, tells the app it started and finished, and asks nothing
// of the network. A screenshot of each at 360 × 640 goes to the artefacts folder.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launch, makeStorage, openPage, png, rendered, screenshot, TABLET } from './harness.mjs';

// name, how to open it, what must be on screen
const VIEWS = [
  { name: 'home', open: { view: 'home' }, start: 'waitLoadingHome', texts: ['Riftborne', 'Season Two brings the Ember Coast', 'Coming soon'] },
  { name: 'home-page-file', open: { file: 'home.html' }, start: 'waitLoadingHome', texts: ['Riftborne', 'Latest news'] },
  { name: 'news', open: { view: 'news' }, texts: ['Season Two brings the Ember Coast', 'Patch 2.3.1 notes', 'Community spotlight: Grüße aus Köln', 'Mara Quell'] },
  { name: 'news-article', open: { view: 'news', data: '?42' }, texts: ['Season Two brings the Ember Coast', 'The Ember Coast opens next week.', 'patch notes'] },
  { name: 'news-article-plain-id', open: { view: 'news', data: '41' }, texts: ['Balance changes for all classes.'] },
  { name: 'categoryfeed', open: { file: 'categoryfeed.html', view: 'categoryfeed', data: 'Community' }, texts: ['Community spotlight'], absent: ['Patch 2.3.1 notes'] },
  { name: 'newsfeed', open: { view: 'newsfeed' }, texts: ['Servers are back up', 'Tarvel on Twitter', 'Season Two brings the Ember Coast', 'No media, just words.'] },
  { name: 'social', open: { view: 'social' }, texts: ['Watch the trailer', 'Tarvel Videos'] },
  { name: 'legacynewsfeed', open: { file: 'legacynewsfeed.html' }, texts: ['Servers are back up'] },
  { name: 'videolist', open: { view: 'videolist' }, texts: ['Ember Coast trailer', 'Intro cinematic', '12,034 views'] },
  { name: 'video', open: { view: 'video', data: '?7' }, texts: ['Ember Coast trailer', 'The new region in two minutes.'] },
  { name: 'imagelist', open: { view: 'imagelist' }, texts: ['Concept art', 'Screenshots'] },
  { name: 'gallery', open: { hash: '#images/12' }, texts: ['Concept art'], count: ['.view-gallery .tile', 3] },
  { name: 'gallery-all', open: { hash: '#images' }, count: ['.view-gallery .tile', 4] },
  { name: 'newsstand', open: { view: 'newsstand' }, texts: ['Issue #3 – "Winter"', 'Issue #2', 'Issue #4 (new)'], absent: ['Retired issue'] },
  { name: 'magazine', open: { file: 'magazine.html', view: 'magazine.html', data: '301' }, selector: 'canvas[data-page="1"]', texts: ['Page 1 of 3'] },
  { name: 'downloads', open: { view: 'downloads' }, texts: ['Soundtrack', 'Main theme', 'Wallpapers', 'Ember Coast 4K'] },
  { name: 'user', open: { view: 'user' }, texts: ['mara', 'mara@example.org', 'Log out', 'Connect'] },
  { name: 'userlogin', open: { view: 'userlogin' }, selector: 'input[type=email]', texts: ['Forgot your password?'] },
  { name: 'userregister', open: { view: 'userregister' }, selector: 'input[name=username]', texts: ['Send me the newsletter'] },
  { name: 'username', open: { view: 'username' }, selector: 'input[name=username]' },
  { name: 'messagecenter', open: { view: 'messagecenter' }, texts: ['Checking your notification settings'] },
  { name: 'legal', open: { view: 'legal' }, texts: ['All rights reserved', 'Privacy Policy', 'Terms and Conditions'] },
  { name: 'rules', open: { file: 'rules.html' }, texts: ['One entry per person.'] },
  { name: 'tutorial', open: { view: 'tutorial' }, texts: ['Stay Connected.', 'next'] },
  { name: 'profile', open: { view: 'profile' }, texts: ['Riftborne'], selector: 'img[alt="PC"]' },
  { name: 'members', open: { view: 'members' }, texts: ['mara', '#1234'] },
  { name: 'offline', open: { view: 'offline', data: 'https://forum.example.org/', offline: true }, texts: ['You are offline', 'Try again'] },
];

describe('each view renders its fixture', () => {
  let browser, storage;
  before(async () => { browser = await launch(); storage = makeStorage(); });
  after(async () => { await browser?.close(); storage?.cleanup(); });

  for (const v of VIEWS) {
    test(v.name, async () => {
      const opened = await openPage(browser, storage, v.open);
      try {
        assert.equal(await rendered(opened), 'ok');
        const body = await opened.page.innerText('body');
        for (const t of v.texts || []) assert.ok(body.includes(t), `"${t}" is not on the ${v.name} page:\n${body}`);
        for (const t of v.absent || []) assert.ok(!body.includes(t), `"${t}" should not be on the ${v.name} page`);
        if (v.selector) await opened.page.waitForSelector(v.selector, { state: 'attached', timeout: 5000 });
        if (v.count) assert.equal(await opened.page.locator(v.count[0]).count(), v.count[1]);
        assert.equal(opened.calls[0].action, v.start || 'waitLoading');
        assert.ok(!opened.calls.some((c) => c.action === 'articleError'), JSON.stringify(opened.calls));
        assert.deepEqual(opened.network, [], 'pages load nothing from the network');
        assert.deepEqual(opened.errors, []);
        // Nothing wider than the phone: no sideways scrolling.
        const overflow = await opened.page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
        assert.ok(overflow <= 0, `${v.name} is ${overflow}px wider than the screen`);
        await screenshot(opened, v.name);
      } finally {
        await opened.close();
      }
    });
  }

  test('tablet layout of the news list and the newsstand', async () => {
    for (const view of ['news', 'newsstand']) {
      const opened = await openPage(browser, storage, { view, viewport: TABLET });
      try {
        assert.equal(await rendered(opened), 'ok');
        await screenshot(opened, `${view}-tablet`);
      } finally { await opened.close(); }
    }
  });
});

describe('download rows at phone width', () => {
  test('leave the title most of the row and keep the glyph apart from its word', async () => {
    const browser = await launch();
    const storage = makeStorage();
    const opened = await openPage(browser, storage, { view: 'downloads' });
    try {
      assert.equal(await rendered(opened), 'ok');
      const rows = await opened.page.$$eval('.dl-item', (items) => items.map((row) => {
        const title = row.querySelector('.card-title').getBoundingClientRect();
        const glyph = row.querySelector('.btn span');
        const word = glyph && glyph.nextSibling;
        const range = document.createRange();
        if (word) range.selectNodeContents(word);
        return { title: title.width, row: row.getBoundingClientRect().width,
          gap: glyph ? range.getBoundingClientRect().left - glyph.getBoundingClientRect().right : null };
      }));
      assert.ok(rows.length > 0);
      for (const r of rows) assert.ok(r.title >= r.row * 0.5, `a title ${r.title}px wide in a ${r.row}px row`);
      const gaps = rows.map((r) => r.gap).filter((g) => g !== null);
      assert.ok(gaps.length > 0, 'a row with a glyph');
      for (const g of gaps) assert.ok(g >= 3, `glyph ${g}px from its word`);
    } finally { await opened.close(); await browser.close(); storage.cleanup(); }
  });
});

// A category's picture is whatever the studio uploaded: a small thumbnail or a wide banner.
describe('download category pictures', () => {
  const CASES = [
    { name: 'a thumbnail sits beside the name', size: [64, 64], beside: true },
    { name: 'a tall picture sits beside the name', size: [90, 160], beside: true },
    { name: 'a wide banner takes the row above the name', size: [960, 240], beside: false },
  ];
  for (const c of CASES) {
    test(`keep their proportions: ${c.name}`, async () => {
      const [w, h] = c.size;
      const browser = await launch();
      const storage = makeStorage({ 'content/images/downloads/music.png': png(w, h, [20, 20, 60], [90, 60, 160]) });
      const opened = await openPage(browser, storage, { view: 'downloads' });
      try {
        assert.equal(await rendered(opened), 'ok');
        await opened.page.waitForSelector('.dl-head .ph.loaded');
        const got = await opened.page.$eval('.dl-head', (head) => {
          const box = (el) => el.getBoundingClientRect();
          const pic = head.querySelector('.ph');
          return { img: box(pic.querySelector('img')), pic: box(pic), name: box(head.querySelector('h2')), row: box(head) };
        });
        const ratio = got.img.width / got.img.height;
        assert.ok(Math.abs(ratio - w / h) < 0.03 * (w / h), `drawn ${got.img.width}×${got.img.height} for a ${w}×${h} picture`);
        assert.ok(got.img.width <= Math.max(w, 64 * w / h) + 1, `blown up to ${got.img.width}px wide`);
        assert.ok(Math.abs(got.pic.width - got.img.width) < 1 && Math.abs(got.pic.height - got.img.height) < 1,
          `a ${got.pic.width}×${got.pic.height} box around a ${got.img.width}×${got.img.height} picture`);
        assert.ok(got.img.right <= got.row.right + 0.5, 'wider than its row');
        if (c.beside) assert.ok(got.name.left >= got.img.right && got.name.top < got.img.bottom, 'the name is not beside the picture');
        else assert.ok(got.name.top >= got.img.bottom && got.img.width > got.row.width - 1, 'the banner does not take the row above the name');
        await screenshot(opened, `downloads-category-${w}x${h}`);
      } finally { await opened.close(); await browser.close(); storage.cleanup(); }
    });
  }

  test('a category without a picture shows its name alone', async () => {
    const browser = await launch();
    const storage = makeStorage();
    const opened = await openPage(browser, storage, { view: 'downloads' });
    try {
      assert.equal(await rendered(opened), 'ok');
      const heads = await opened.page.$$eval('.dl-head', (all) => all.map((head) => ({
        name: head.querySelector('h2').textContent, pictures: head.querySelectorAll('.ph').length })));
      assert.deepEqual(heads, [{ name: 'Soundtrack', pictures: 1 }, { name: 'Wallpapers', pictures: 0 }]);
    } finally { await opened.close(); await browser.close(); storage.cleanup(); }
  });
});

describe('article bodies', () => {
  test('keep their text, images and links, lose scripts and handlers', async () => {
    const browser = await launch();
    const storage = makeStorage();
    const opened = await openPage(browser, storage, { view: 'news', data: '42' });
    try {
      await rendered(opened);
      const body = opened.page.locator('.rich');
      assert.equal(await body.locator('img[src="../content/images/articles/42/coast.png"]').count(), 1);
      assert.equal(await body.locator('a[href="https://example.org/notes"]').count(), 1);
      assert.equal(await body.locator('script, [onclick]').count(), 0);
      await opened.page.click('text=Stay tuned.');
      assert.equal(await opened.page.evaluate(() => window.injected), undefined);
    } finally { await opened.close(); await browser.close(); storage.cleanup(); }
  });
});

describe('magazine reader', () => {
  test('draws the PDF page by page', async () => {
    const browser = await launch();
    const storage = makeStorage();
    const opened = await openPage(browser, storage, { file: 'magazine.html', view: 'magazine.html', data: '301' });
    const inked = () => opened.page.evaluate(() => {
      const c = document.querySelector('canvas');
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let dark = 0;
      for (let i = 0; i < d.length; i += 4) if (d[i] < 128 && d[i + 3] > 0) dark++;
      return dark;
    });
    try {
      await rendered(opened);
      await opened.page.waitForSelector('canvas[data-page="1"]');
      assert.ok(await inked() > 50, 'page 1 shows its text');
      assert.equal(await opened.page.isDisabled('button[aria-label=Previous]'), true);
      await opened.page.click('button[aria-label=Next]');
      await opened.page.waitForSelector('canvas[data-page="2"]');
      assert.ok((await opened.page.innerText('.reader-bar')).includes('Page 2 of 3'));
      assert.ok(await inked() > 50, 'page 2 shows its text');
      await screenshot(opened, 'magazine-page2');
    } finally { await opened.close(); await browser.close(); storage.cleanup(); }
  });

  test('an issue of another format opens its own start page', async () => {
    const browser = await launch();
    const storage = makeStorage();
    const opened = await openPage(browser, storage, { file: 'magazine.html', view: 'magazine.html', data: '302' });
    try {
      await opened.page.waitForSelector('text=Issue #2, its own start page');
      assert.match(opened.page.url(), /\/magazines\/302\/index\.html$/);
    } finally { await opened.close(); await browser.close(); storage.cleanup(); }
  });
});
