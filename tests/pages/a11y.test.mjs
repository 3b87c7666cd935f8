// Accessibility: axe-core over every view at phone size finds no serious or critical violations.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { EVERY_VIEW as VIEWS, launch, makeStorage, openPage, rendered, violations } from './harness.mjs';

describe('accessibility', () => {
  let browser;
  before(async () => { browser = await launch(); });
  after(async () => { await browser?.close(); });

  for (const v of VIEWS) {
    const name = [v.file, v.view, v.data, v.hash, v.files ? 'with broken or missing files' : ''].filter(Boolean).join(' ');
    test(name, async () => {
      const storage = makeStorage(v.files);
      const opened = await openPage(browser, storage, v);
      try {
        await rendered(opened);
        assert.deepEqual(await violations(opened.page), []);
      } finally { await opened.close(); storage.cleanup(); }
    });
  }

  test('the enlarged gallery image', async () => {
    const storage = makeStorage();
    const opened = await openPage(browser, storage, { hash: '#images/12' });
    try {
      await rendered(opened);
      await opened.page.click('.view-gallery .tile >> nth=1');
      await opened.page.waitForSelector('.lightbox img[alt="The lighthouse"]');
      assert.equal(await opened.page.evaluate(() => document.activeElement.className), 'lb-close');
      assert.deepEqual(await violations(opened.page), []);
      await opened.page.keyboard.press('Escape');
      assert.equal(await opened.page.locator('.lightbox').count(), 0);
    } finally { await opened.close(); storage.cleanup(); }
  });
});
