// What a tap asks of the app: every app-call is captured, decoded and compared member by member.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launch, makeStorage, openPage, rendered, userCalls, viewQuery, waitForCall } from './harness.mjs';

const fixture = (p) => JSON.parse(readFileSync(join(import.meta.dirname, 'fixtures', 'storage', p), 'utf8'));
const newIssue = fixture('magazines/data.json').newsstand.issues.find((i) => i.issueid === '303');

async function fill(page, values) {
  for (const [name, value] of Object.entries(values)) await page.fill(`input[name=${name}]`, value);
}

const CASES = [
  {
    name: 'newsstand: download an issue that is not on the device',
    open: { view: 'newsstand' },
    act: (p) => p.click('button[aria-label="Download Issue #4 (new)"]'),
    expect: [{ action: 'downloadMagazine', name: 'Issue #4 (new)', issueid: '303', payload: newIssue }],
  },
  {
    name: 'newsstand: delete an issue on the device (name with quotes and a dash)',
    open: { view: 'newsstand' },
    act: (p) => p.click('button[aria-label="Delete Issue #3 – \\"Winter\\""]'),
    expect: [{ action: 'deleteMagazine', name: 'Issue #3 – "Winter"', issueid: '301' }],
  },
  {
    name: 'downloads: an item sends its remote address',
    open: { view: 'downloads' },
    act: (p) => p.click('button[aria-label="Download Ringtone"]'),
    expect: [{ action: 'downloadItem', path: 'http://127.0.0.1:9/files/ring.ogg' }],
  },
  {
    name: 'userlogin: the form sends e-mail and password',
    open: { view: 'userlogin' },
    act: async (p) => { await fill(p, { email: 'mara@example.org', password: 'pa"ss wörd' }); await p.click('form button[type=submit]'); },
    expect: [{ action: 'login', email: 'mara@example.org', password: 'pa"ss wörd' }],
  },
  {
    name: 'userlogin: an empty form sends nothing',
    open: { view: 'userlogin' },
    act: async (p) => { await p.fill('input[name=email]', ''); await p.click('form button[type=submit]'); },
    expect: [],
  },
  {
    name: 'userlogin: password recovery for the address entered',
    open: { view: 'userlogin' },
    act: async (p) => { await fill(p, { email: 'lost@example.org' }); await p.click('text=Forgot your password?'); },
    expect: [{ action: 'userRecover', email: 'lost@example.org' }],
  },
  {
    name: 'user, logged out: its own form sends e-mail and password',
    files: { 'user.json': null },
    open: { view: 'user' },
    act: async (p) => { await fill(p, { email: 'mara@example.org', password: 'secret12' }); await p.click('form button[type=submit]'); },
    expect: [{ action: 'login', email: 'mara@example.org', password: 'secret12' }],
  },
  {
    name: 'userregister: all four members, the newsletter as a truth value',
    open: { view: 'userregister' },
    act: async (p) => {
      await fill(p, { email: 'new@example.org', password: 'secret12', username: 'Ädelheid' });
      await p.check('input[name=hasnewsletter]');
      await p.click('form button[type=submit]');
    },
    expect: [{ action: 'userRegister', email: 'new@example.org', password: 'secret12', hasnewsletter: true, username: 'Ädelheid' }],
  },
  {
    name: 'userregister: a password shorter than the server allows (8) sends nothing',
    open: { view: 'userregister' },
    act: async (p) => { await fill(p, { email: 'new@example.org', password: 'secret1' }); await p.click('form button[type=submit]'); },
    expect: [],
  },
  {
    name: 'username: the new name',
    open: { view: 'username' },
    act: async (p) => { await fill(p, { username: 'mara_q' }); await p.click('form button[type=submit]'); },
    expect: [{ action: 'changeUsername', username: 'mara_q' }],
  },
  {
    name: 'user: log out, connect Twitter',
    open: { view: 'user' },
    act: async (p) => { await p.click('text=Log out'); await p.click('text=Connect'); },
    expect: [{ action: 'logout' }, { action: 'twitterconnect' }],
  },
  {
    name: 'user: a connected Twitter account can be disconnected',
    files: { 'user.json': { email: 'mara@example.org', username: 'mara', twitterName: 'maraq', subscriberID: 1 } },
    open: { view: 'user' },
    act: (p) => p.click('text=Disconnect'),
    expect: [{ action: 'twitterdisconnect' }],
  },
  {
    name: 'videolist: a platform video opens outside, a local file plays in the app',
    open: { view: 'videolist' },
    act: async (p) => { await p.click('button[aria-label="Play: Ember Coast trailer"]'); await p.click('button[aria-label="Play: Intro cinematic"]'); },
    expect: [{ action: 'openexternal', url: 'https://www.youtube.com/watch?v=dQw4w9WgXcQ' }, { action: 'playVideo', file: 'media/intro.mp4' }],
  },
  {
    name: 'social: a video post and a post link open outside',
    open: { view: 'social' },
    act: async (p) => { await p.click('.media.video'); await p.click('text=Open link >> nth=0'); },
    expect: [{ action: 'openexternal', url: 'https://video.example/watch/90' }, { action: 'openexternal', url: 'https://twitter.example/tarvel/status/91' }],
  },
  {
    name: 'article: a link in the body opens outside',
    open: { view: 'news', data: '?42' },
    act: (p) => p.click('text=patch notes'),
    expect: [{ action: 'openexternal', url: 'https://example.org/notes' }],
  },
  {
    name: 'home: a quick tile selects the tab of its view',
    open: { view: 'home' },
    act: (p) => p.click('.quick-tile:text("Videos")'),
    expect: [{ action: 'viewnavigation', id: 'videolist' }],
  },
  {
    name: 'tutorial: the last step goes to the first tab',
    open: { view: 'tutorial' },
    act: async (p) => { await p.click('text=next'); await p.click('text=next'); await p.click('text=go!'); },
    expect: [{ action: 'maintabnavigation', id: '0' }],
  },
  {
    name: 'magazine: full screen on and off',
    open: { file: 'magazine.html', view: 'magazine.html', data: '301' },
    act: async (p) => { await p.click('text=Full screen'); await p.click('text=Exit full screen'); },
    expect: [{ action: 'magazineResize', fullsize: true }, { action: 'magazineResize', fullsize: false }],
  },
];

describe('app-calls of the views', () => {
  let browser;
  before(async () => { browser = await launch(); });
  after(async () => { await browser?.close(); });

  for (const c of CASES) {
    test(c.name, async () => {
      const storage = makeStorage(c.files);
      const opened = await openPage(browser, storage, c.open);
      try {
        assert.equal(await rendered(opened), 'ok');
        await c.act(opened.page);
        if (c.expect.length) await waitForCall(opened, c.expect.at(-1).action, 5000, c.expect.filter((e) => e.action === c.expect.at(-1).action).length);
        else await opened.page.waitForTimeout(300);
        assert.deepEqual(userCalls(opened), c.expect);
      } finally {
        await opened.close();
        storage.cleanup();
      }
    });
  }

  // A failed login's alert leads to the account page in a web view of its own (same profile).
  test('user: after a login was sent, the account page offers the form again with its e-mail', async () => {
    const storage = makeStorage({ 'user.json': null });
    const opened = await openPage(browser, storage, { view: 'userlogin' });
    try {
      await rendered(opened);
      await fill(opened.page, { email: ' mara@example.org ', password: 'wrong one' });
      await opened.page.click('form button[type=submit]');
      await waitForCall(opened, 'login');
      const account = await opened.context.newPage();
      await account.goto(opened.url.replace(/\?.*$/, '?' + viewQuery('user')), { waitUntil: 'commit' });
      await account.waitForSelector('input[name=email]');
      assert.equal(await account.inputValue('input[name=email]'), 'mara@example.org');
      assert.equal(await account.inputValue('input[name=password]'), '', 'a password is never kept');
    } finally { await opened.close(); storage.cleanup(); }
  });

  test('newsstand: reading an issue opens the reader with its id', async () => {
    const storage = makeStorage();
    const opened = await openPage(browser, storage, { view: 'newsstand' });
    try {
      await rendered(opened);
      await opened.page.click('text=Read >> nth=0');
      await opened.page.waitForSelector('canvas[data-page="1"]');
      const url = new URL(opened.page.url());
      assert.match(url.pathname, /\/html\/magazine\.html$/);
      assert.deepEqual(JSON.parse(Buffer.from(url.search.slice(1), 'base64').toString('utf8')), { view: 'magazine.html', data: '301' });
    } finally { await opened.close(); storage.cleanup(); }
  });

  test('the app asks for view "magazine.html" through index.html: the reader opens', async () => {
    const storage = makeStorage();
    const opened = await openPage(browser, storage, { view: 'magazine.html', data: '301' });
    try {
      await opened.page.waitForSelector('canvas[data-page="1"]');
      assert.match(opened.page.url(), /\/html\/magazine\.html\?/);
    } finally { await opened.close(); storage.cleanup(); }
  });
});
