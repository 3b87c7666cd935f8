// The message center answers the app's scripts: initialSettings(json) and notAuthed().
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launch, makeStorage, openPage, rendered, screenshot, userCalls, waitForCall } from './harness.mjs';

// The script the app runs: the JSON text as a single-quoted literal, with \, ' and line breaks escaped.
function initialSettingsScript(states) {
  const literal = JSON.stringify(states).replace(/\\/g, '\\\\').replace(/'/g, "\\'").replace(/\n/g, '\\n').replace(/\r/g, '\\r');
  return `MessageCenterController.instance().initialSettings('${literal}')`;
}

describe('message center', () => {
  let browser, storage;
  before(async () => { browser = await launch(); storage = makeStorage(); });
  after(async () => { await browser?.close(); storage?.cleanup(); });

  test('asks for the topic states and shows one switch per topic, names with quotes kept', async () => {
    const opened = await openPage(browser, storage, { view: 'messagecenter' });
    try {
      await rendered(opened);
      await waitForCall(opened, 'requestTopicStates');
      const states = { news: true, "Rift's \"Edge\" \\ events": false, 'line\nbreak': true };
      await opened.page.evaluate(initialSettingsScript(states));
      const rows = await opened.page.$$eval('.switch-row', (els) => els.map((r) => ({
        label: r.querySelector('label').textContent, topic: r.querySelector('input').dataset.topic, on: r.querySelector('input').checked,
      })));
      assert.deepEqual(rows, [
        { label: 'News', topic: 'news', on: true },
        { label: "Rift's \"Edge\" \\ events", topic: "Rift's \"Edge\" \\ events", on: false },
        { label: 'line\nbreak', topic: 'line\nbreak', on: true },
      ]);
      await screenshot(opened, 'messagecenter-topics');
      await opened.page.click('.switch-row:nth-child(2) input');
      await opened.page.click('.switch-row:nth-child(1) input');
      await waitForCall(opened, 'updateTopicStates', 5000, 2);
      assert.deepEqual(userCalls(opened).filter((c) => c.action === 'updateTopicStates'), [
        { action: 'updateTopicStates', data: { "Rift's \"Edge\" \\ events": true } },
        { action: 'updateTopicStates', data: { news: false } },
      ]);
    } finally { await opened.close(); }
  });

  test('no topics known yet', async () => {
    const opened = await openPage(browser, storage, { view: 'messagecenter' });
    try {
      await rendered(opened);
      await opened.page.evaluate(initialSettingsScript({}));
      assert.ok((await opened.page.innerText('main')).includes('There are no topics to follow yet'));
    } finally { await opened.close(); }
  });

  test('not authorised: a way to the notification settings', async () => {
    const opened = await openPage(browser, storage, { view: 'messagecenter' });
    try {
      await rendered(opened);
      await opened.page.evaluate('MessageCenterController.instance().notAuthed()');
      await opened.page.click('text=Open settings');
      await waitForCall(opened, 'openNotificationSettings');
      await screenshot(opened, 'messagecenter-notauthed');
    } finally { await opened.close(); }
  });

  test('the controller exists before the page has rendered', async () => {
    const opened = await openPage(browser, storage, { view: 'messagecenter' });
    try {
      await opened.page.waitForFunction(() => typeof window.MessageCenterController?.instance === 'function');
      await opened.page.evaluate(initialSettingsScript({ early: true }));
      await rendered(opened);
      assert.equal(await opened.page.locator('input[data-topic="early"]').isChecked(), true);
    } finally { await opened.close(); }
  });
});
