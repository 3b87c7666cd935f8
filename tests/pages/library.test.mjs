// The page library in tarvel.js, run in the browser against Node's own codecs.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { decodeAppCall, launch, makeStorage, openPage, rendered, userCalls, waitForCall } from './harness.mjs';

describe('tarvel.js', () => {
  let browser, storage, opened;
  before(async () => {
    browser = await launch();
    storage = makeStorage({ 'content/broken.json': '{"a":', 'content/ok.json': '{"a": "ä"}' });
    opened = await openPage(browser, storage, { view: 'legal' });
    await rendered(opened);
  });
  after(async () => { await opened?.close(); await browser?.close(); storage?.cleanup(); });

  const eva = (fn, arg) => opened.page.evaluate(fn, arg);

  test('app-call addresses: standard base64 of the UTF-8 JSON, every member kept', async () => {
    const members = { message: 'Grüße, 東京 🎮 "quoted" \\ / +', n: 3, flag: false, nested: { list: [1, 'ü'] } };
    const address = await eva((m) => Tarvel.appCallAddress('toast', m), members);
    assert.ok(address.startsWith('http://appcall/'));
    const expected = Buffer.from(JSON.stringify({ action: 'toast', ...members }), 'utf8').toString('base64');
    assert.equal(address.slice('http://appcall/'.length), expected);
    assert.deepEqual(decodeAppCall(address), { action: 'toast', ...members });
  });

  test('a member called "action" cannot replace the command', async () => {
    assert.deepEqual(decodeAppCall(await eva(() => Tarvel.appCallAddress('logout', { action: 'login', x: 1 }))), { action: 'logout', x: 1 });
  });

  test('calls sent at once all reach the app, in order', async () => {
    await eva(() => { Tarvel.call('trace', { i: 1 }); Tarvel.call('trace', { i: 2 }); Tarvel.call('toast', { message: 'ö' }); });
    await waitForCall(opened, 'toast');
    assert.deepEqual(userCalls(opened).slice(-3), [{ action: 'trace', i: 1 }, { action: 'trace', i: 2 }, { action: 'toast', message: 'ö' }]);
  });

  test('view addresses decode to exactly {view, data}, also through the page query reader', async () => {
    const cases = [['news', '?42'], ['home', ''], ['offline', 'https://x.example/a?b=1&c=ü'], ['user', undefined]];
    for (const [view, data] of cases) {
      const address = await eva(([v, d]) => Tarvel.viewAddress(v, d), [view, data]);
      assert.match(address, /^index\.html\?[A-Za-z0-9+/]+=*$/);
      const query = address.slice('index.html?'.length);
      assert.deepEqual(JSON.parse(Buffer.from(query, 'base64').toString('utf8')), { view, data: data ?? '' });
      assert.deepEqual(await eva((q) => Tarvel.query('?' + q), query), { view, data: data ?? '' });
      // A web view that percent-escapes the query still reads the same view.
      assert.deepEqual(await eva((q) => Tarvel.query('?' + encodeURIComponent(q)), query), { view, data: data ?? '' });
    }
    assert.equal(await eva(() => Tarvel.query('?bm90IGpzb24=')), null);
    assert.equal(await eva(() => Tarvel.query('')), null);
    assert.equal(await eva(() => Tarvel.galleryAddress('12')), 'index.html#images/12');
  });

  test('the gallery address is what the app recognises as the gallery view', async () => {
    const address = await eva(() => Tarvel.galleryAddress('g 7'));
    assert.ok(address.toLowerCase().includes('index.html#images'));
  });

  test('local JSON: read, missing and broken are told apart', async () => {
    assert.deepEqual(await eva(() => Tarvel.readJSON('../content/ok.json')), { a: 'ä' });
    assert.equal(await eva(() => Tarvel.readJSON('../content/none.json').catch((e) => e.kind)), 'missing');
    assert.equal(await eva(() => Tarvel.readJSON('../content/broken.json').catch((e) => e.kind)), 'broken');
    assert.equal(await eva(() => Tarvel.readOptionalJSON('../content/none.json', 7)), 7);
    assert.equal(await eva(() => Tarvel.readOptionalJSON('../content/broken.json', 7).catch((e) => e.kind)), 'broken');
  });

  test('language texts by key, placeholders filled, a missing key shown as itself', async () => {
    assert.equal(await eva(() => Tarvel.text('askMagazineDownload', { XXX: 'Issue 3' })), 'Do you want to download \n\nIssue 3');
    assert.equal(await eva(() => Tarvel.text('rateTitle', { XXX: 'Riftborne' })), 'Rate\nRiftborne');
    assert.equal(await eva(() => Tarvel.text('issuesEmpty')), 'No issues yet');
    assert.equal(await eva(() => Tarvel.text('no.such.key')), 'no.such.key');
  });

  test('relative dates', async () => {
    const now = Date.UTC(2026, 2, 10, 12, 0, 0);
    const cases = [
      [now - 20e3, 'now'], [now - 5 * 60e3, '5 minutes ago'], [now - 3 * 3600e3, '3 hours ago'],
      [now - 30 * 3600e3, 'yesterday'], [now - 4 * 86400e3, '4 days ago'], [now - 40 * 86400e3, 'Jan 29, 2026'],
      [now + 86400e3, 'Mar 11, 2026'], [0, ''], [null, ''], ['garbage', ''], [String(now - 5 * 60e3), '5 minutes ago'],
    ];
    for (const [t, want] of cases) assert.equal(await eva(([x, n]) => Tarvel.relativeTime(x, n), [t, now]), want, `for ${t}`);
  });

  test('colours: template colours are taken, unreadable pairs are not', async () => {
    const read = () => eva(() => ['--tvk-bg', '--tvk-text', '--tvk-accent'].map((k) => document.documentElement.style.getPropertyValue(k)));
    // the fixture's colors.json has won over application.json's highlight
    assert.deepEqual(await read(), ['#fbf8f4', '#201a17', '#b3261e']);
    await eva(() => Tarvel.applyColors({ background: '#ffffff', text: '#eeeeee', highlight: '0xFFFF00' }));
    assert.deepEqual(await read(), ['#fbf8f4', '#201a17', '#b3261e'], 'light grey on white and yellow buttons are refused');
    await eva(() => Tarvel.applyColors({ background: '#101010', text: '#f0f0f0', highlight: '0x0B57D0' }));
    assert.deepEqual(await read(), ['#101010', '#f0f0f0', '#0b57d0']);
  });
});
