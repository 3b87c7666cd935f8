// How long a view takes to show its first screen in Chromium, from navigation start to the
// moment the page has rendered (the "tvk-rendered" mark), over page files of 2,000 articles.
// Usage: node bench/pages/first-screen.mjs [runs]
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = fileURLToPath(new URL('.', import.meta.url));
const pagesTests = join(here, '..', '..', 'tests', 'pages');
// The page tests' harness and packages (./run setup installs them).
const require = createRequire(join(pagesTests, 'package.json'));
require.resolve('playwright-core');
const { launch, makeStorage, viewQuery } = await import(join(pagesTests, 'harness.mjs'));

const ARTICLES = 2000;
const runs = Number(process.argv[2] || 15);

function articles(n) {
  const now = Date.now();
  const body = '<p>' + 'The Ember Coast opens next week with new factions, quests and a winter festival. '.repeat(12) + '</p>';
  return Array.from({ length: n }, (_, i) => ({
    headline: `Article ${i + 1}: news from the front`, description: 'A short teaser of the article, one or two lines long.',
    main: body, images: { main: `../content/images/articles/${i}/main.png` }, date: now - i * 3600e3, featured: true, id: i + 1,
    category: [['Updates', 'Events', 'Community'][i % 3]], author: 'Tarvel Team', articleid: `a-${i}`, articlesourceid: 1,
  }));
}

function feed(news) {
  const items = news.map((a) => ({ id: a.id, itemid: a.articleid, text: a.headline, posted: a.date, feedID: -1,
    url: 'index.html?' + Buffer.from(JSON.stringify({ view: 'news', data: String(a.id) })).toString('base64'),
    media: [{ type: 'IMG', url: a.images.main, feedItemID: -1 }] }));
  return { feeds: [], items };
}

const news = articles(ARTICLES);
const storage = makeStorage({
  'content/articles.json': { data: { news, images: [], videos: [] }, articleSources: [{ id: 1, name: 'Official' }] },
  'content/social.json': feed(news),
});
const browser = await launch();

// The app cancels app-calls before any request leaves; here the page's own navigate() drops them.
function dropAppCalls() {
  let t;
  Object.defineProperty(window, 'Tarvel', {
    configurable: true,
    get: () => t,
    set: (v) => { const nav = v.navigate; v.navigate = (a, r) => (a.startsWith('http://appcall/') ? null : nav(a, r)); t = v; },
  });
}

// One web view per view, warmed up by two loads, then `runs` loads measured in it.
async function measure({ view, data = '' }) {
  const context = await browser.newContext({ viewport: { width: 360, height: 640 } });
  await context.addInitScript(dropAppCalls);
  const page = await context.newPage();
  const url = pathToFileURL(join(storage.root, 'html', 'index.html')).href + '?' + viewQuery(view, data);
  const times = [];
  for (let i = 0; i < runs + 2; i++) {
    await page.goto('about:blank');
    await page.goto(url, { waitUntil: 'commit' });
    await page.waitForFunction(() => document.documentElement.dataset.rendered === 'ok');
    const t = await page.evaluate(() => ['tvk-start', 'tvk-rendered'].map((m) => performance.getEntriesByName(m)[0].startTime));
    if (i >= 2) times.push(t);
  }
  await context.close();
  const total = times.map((t) => t[1]).sort((a, b) => a - b);
  const own = times.map((t) => t[1] - t[0]).sort((a, b) => a - b);
  const at = (list, q) => list[Math.min(list.length - 1, Math.floor(list.length * q))];
  return { median: at(total, 0.5), p90: at(total, 0.9), own: at(own, 0.5), ownP90: at(own, 0.9) };
}

const VIEWS = [['legal (no page file)', { view: 'legal' }], ['news', { view: 'news' }], ['home', { view: 'home' }], ['newsfeed', { view: 'newsfeed' }], ['news article #2000', { view: 'news', data: String(ARTICLES) }]];
console.log(`first screen in Chromium, ${ARTICLES} articles (articles.json ${(JSON.stringify(news).length / 1e6).toFixed(1)} MB), ${runs} runs each`);
console.log('"total": navigation start to rendered; "view": from the start of the deck (scripts parsed) to rendered');
console.log('view                 total median  total p90  view median  view p90   (ms)');
try {
  for (const [name, open] of VIEWS) {
    const r = await measure(open);
    console.log(`${name.padEnd(20)} ${r.median.toFixed(1).padStart(12)} ${r.p90.toFixed(1).padStart(10)} ${r.own.toFixed(1).padStart(12)} ${r.ownP90.toFixed(1).padStart(9)}`);
    console.log(JSON.stringify({ bench: 'pages', figure: `first screen: ${name}`, median: r.median, unit: 'ms', runs,
      note: `p90 ${r.p90.toFixed(0)} ms, view alone ${r.own.toFixed(0)} ms` }));
  }
} finally {
  await browser.close();
  storage.cleanup();
}
