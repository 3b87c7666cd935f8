// Cold start of the headless app against the demo server on loopback: the launch image's first
// frame, the advertisement and start-up complete, on a first launch (empty storage folder) and on
// later launches (everything stored), for the sample data and for a generated content set of
// 2,000 articles. Baseline: curl fetching the same requests ten at a time.
// Prints one JSON row per figure (see scripts/bench.sh). Usage: node startup.mjs BUILD [runs]
import { spawn, execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(fileURLToPath(new URL('.', import.meta.url)), '..', '..');
const build = process.argv[2];
const runs = Number(process.argv[3] || 3);
const work = mkdtempSync(join(tmpdir(), 'tarvel-bench-startup.'));
const LIMIT_MS = 30000;
// The demo server's admin routes want this token; its log shows no credentials, so the curl
// baseline sends the sample game's Basic header where the log says the app sent it.
const ADMIN_TOKEN = randomBytes(16).toString('hex');
const APP_AUTH = 'Basic ' + Buffer.from('7:com.tarvel.mobile.demo').toString('base64');

const APP = process.env.BENCH_APP || join(build, 'app', 'tarvel-app'); // another binary to compare
const FLOOR = join(build, 'bench', 'tarvel-floor-window');
const TINY_PAGE = join(work, 'tiny.html');
writeFileSync(TINY_PAGE, '<!doctype html><meta charset="utf-8"><title>floor</title><p>floor</p>');
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s.length ? s[Math.floor((s.length - 1) / 2)] : null; };
const row = (r) => console.log(JSON.stringify({ bench: 'startup', ...r }));

// The sample data, or a copy of it whose content is a generated set of the default size.
function dataFolder(generated) {
  const sample = join(root, 'server', 'data');
  if (!generated) return sample;
  const data = join(work, 'generated-data');
  cpSync(sample, data, { recursive: true });
  execFileSync(join(build, 'server', 'tarvel-demo-server'), ['--generate-content', '--out', data], { stdio: 'ignore' });
  return data;
}

// A copy of data published by tarvel-package with a key made for this run, as in scripts/demo.sh:
// the template folders packed, the lists, template archives and issues signed.
function publish(data) {
  const tool = join(build, 'tools', 'package', 'tarvel-package');
  const copy = mkdtempSync(join(work, 'published.'));
  const keys = mkdtempSync(join(work, 'keys.'));
  cpSync(data, copy, { recursive: true });
  const publicKey = execFileSync(tool, ['keygen', keys]).toString().trim();
  const pem = join(keys, 'package-key.pem');
  const templates = join(copy, 'app', 'templates'), issues = join(copy, 'magazines', 'issues');
  for (const entry of readdirSync(templates, { withFileTypes: true }))
    if (entry.isDirectory()) execFileSync(tool, ['pack', join(templates, entry.name), join(templates, entry.name + '.zip')], { stdio: 'ignore' });
  execFileSync(tool, ['sign', '--key', pem, '--archives', templates, '--archives', issues, join(copy, 'package')], { stdio: 'ignore' });
  execFileSync(tool, ['sign', '--key', pem, join(copy, 'package', 'debug')], { stdio: 'ignore' });
  return { published: copy, publicKey };
}

// The demo server on a published copy of data; it signs nothing itself.
function startServer(data) {
  const { published, publicKey } = publish(data);
  const args = ['--port', '0', '--data', published, '--db', join(work, `accounts-${Date.now()}.db`), '--admin-token', ADMIN_TOKEN];
  const server = spawn(join(build, 'server', 'tarvel-demo-server'), args, { stdio: ['ignore', 'pipe', 'pipe'] });
  return new Promise((resolve, reject) => {
    let log = '';
    const seen = (chunk) => {
      log += chunk;
      const m = log.match(/http:\/\/127\.0\.0\.1:\d+/);
      if (m && /listening/.test(log)) resolve({ server, origin: m[0], publicKey });
    };
    server.stdout.on('data', seen);
    server.stderr.on('data', seen);
    server.on('exit', () => reject(new Error('demo server ended: ' + log)));
  });
}

// One launch: the time of each moment after the process start, in ms.
function launch(storage, settings, { page = true } = {}) {
  const args = ['--headless', '--run-for', String(LIMIT_MS / 1000), '--settings', settings, '--storage', storage,
    '--documents', join(work, 'documents')];
  return timeLines(APP, args, (e, at) => {
    if (e.event === 'advertisement' && at.advertisement === undefined) { at.advertisement = at.now; at.adTime = e.time; }
    if (e.event === 'startupComplete' && at.complete === undefined) at.complete = at.now;
    // The start page: the first page a view finishes. It may load under the advertisement; it is
    // on screen once start-up is complete, so it counts at the later of the two.
    if (e.event === 'pageLoaded' && at.pageLoaded === undefined) at.pageLoaded = at.now;
    if (at.complete !== undefined && at.pageLoaded !== undefined) at.pageShown = Math.max(at.complete, at.pageLoaded);
    return page ? at.pageShown !== undefined : at.complete !== undefined;
  });
}

// A program's JSON lines, each moment the time after the process start (ms); seen(e, at) keeps
// what it wants in at and says when the run has seen enough.
function timeLines(program, args, seen) {
  const start = process.hrtime.bigint();
  const app = spawn(program, args, { stdio: ['ignore', 'pipe', 'ignore'] });
  const at = {};
  let lastStep = null, rest = '';
  return new Promise((resolve) => {
    app.stdout.on('data', (chunk) => {
      const now = Number(process.hrtime.bigint() - start) / 1e6;
      const lines = (rest + chunk).split('\n');
      rest = lines.pop();
      for (const line of lines) {
        let e;
        try { e = JSON.parse(line); } catch { continue; }
        if (e.event === 'step') lastStep = { name: e.name, ms: now };
        if (e.event === 'firstFrame' && at.firstFrame === undefined) at.firstFrame = now;
        at.now = now;
        if (seen(e, at)) app.kill('SIGTERM');
      }
    });
    app.on('exit', () => { delete at.now; resolve({ ...at, lastStep }); });
  });
}

async function call(origin, method, path, body) {
  const r = await fetch(origin + path, { method, headers: { 'X-Admin-Token': ADMIN_TOKEN },
    ...(body === undefined ? {} : { body: JSON.stringify(body) }) });
  return r.ok && method === 'GET' ? r.json() : null;
}

// The GETs the server answered since the last clear, as a curl configuration ten at a time: one
// process whose connections stay open from one transfer to the next, asking for gzip as the app
// does, timed from its process start as the app is.
async function curlSeconds(origin) {
  const log = await call(origin, 'GET', '/admin/requests');
  const out = mkdtempSync(join(work, 'curl.'));
  let config = '', n = 0;
  for (const r of log.requests || []) {
    if (r.method !== 'GET') continue;
    config += `url = "${origin}${r.path}${r.query ? '?' + r.query : ''}"\noutput = "${out}/${n++}"\n`;
    if (r.appAuth) config += `header = "Authorization: ${APP_AUTH}"\n`;
  }
  writeFileSync(join(out, 'curl.cfg'), config);
  const times = [];
  for (let i = 0; i < runs; i++) {
    const t = process.hrtime.bigint();
    // A failed transfer (the app's own 404s and 401s are asked again) does not stop the others.
    try { execFileSync('curl', ['-s', '--no-progress-meter', '--globoff', '--compressed', '--parallel', '--parallel-immediate', '--parallel-max', '10', '-K', join(out, 'curl.cfg')], { stdio: 'ignore' }); } catch { /* timed all the same */ }
    times.push(Number(process.hrtime.bigint() - t) / 1e6);
  }
  rmSync(out, { recursive: true, force: true });
  return { ms: median(times), requests: n };
}

// Each launch's moments, with the requests of the first run kept for the curl baseline.
async function series(origin, prepare, settings) {
  const results = [];
  for (let i = 0; i < runs; i++) {
    const storage = prepare(i);
    if (i === 0) await call(origin, 'DELETE', '/admin/requests');
    const r = await launch(storage, settings);
    if (i === 0) r.curl = await curlSeconds(origin);
    r.floorWindow = (await timeLines(FLOOR, [], () => false)).firstFrame;
    r.floorView = (await timeLines(FLOOR, ['--webview', TINY_PAGE], (e, at) => {
      if (e.event === 'pageLoaded') at.pageLoaded = at.now;
      return at.pageLoaded !== undefined;
    })).pageLoaded;
    results.push(r);
  }
  return results;
}

// Goals of a later launch: start page (advertisement excluded) against the empty web-view app.
const PAGE_GOALS = {
  'sample data': { ratio: 1.5 },
  '2,000 articles': { ratio: 1.6, ms: 300 },
};

function report(set, kind, results) {
  const pick = (k) => results.map((r) => r[k]).filter((v) => v !== undefined);
  const curl = results[0].curl;
  const complete = pick('complete');
  const frame = median(pick('firstFrame'));
  const floorWindow = median(pick('floorWindow'));
  const floorView = median(pick('floorView'));
  const name = `${kind}, ${set}`;
  const later = kind === 'later launch';
  // The first frame guards the launch image: nothing the app loads may come before it.
  row({ figure: `${name}: first frame`, median: frame, unit: 'ms', runs: results.length,
    baseline: 'empty Qt Quick window', baselineMedian: floorWindow, ratio: frame === null || !floorWindow ? null : frame / floorWindow,
    goal: '≤ 1.2× the empty window', met: frame === null || !floorWindow ? null : frame <= 1.2 * floorWindow });
  const ad = median(pick('advertisement'));
  if (ad !== null)
    row({ figure: `${name}: advertisement shows`, median: ad, unit: 'ms', runs: pick('advertisement').length,
      goal: null, met: null });
  // How long the advertisement stood, reported apart so that no figure hides a short or long one.
  const shown = results.filter((r) => r.advertisement !== undefined && r.complete !== undefined)
    .map((r) => r.complete - r.advertisement);
  const adShown = median(shown) || 0;
  if (shown.length)
    row({ figure: `${name}: advertisement's own time (shown until start-up complete; its setting ${median(pick('adTime')) || 0} ms)`,
      median: adShown, unit: 'ms', runs: shown.length, goal: null, met: null });
  if (complete.length) {
    const m = median(complete);
    row({ figure: `${name}: start-up complete`, median: m, unit: 'ms', runs: complete.length,
      baseline: `curl ×10 gzip keep-alive, ${curl.requests} requests`, baselineMedian: curl.ms, ratio: m / curl.ms,
      goal: null, met: null });
  } else {
    const steps = results.map((r) => r.lastStep).filter(Boolean);
    const m = median(steps.map((s) => s.ms));
    row({ figure: `${name}: last start-up step (${steps.length ? steps[steps.length - 1].name : 'none'})`, median: m,
      unit: 'ms', runs: steps.length, baseline: `curl ×10 gzip keep-alive, ${curl.requests} requests`, baselineMedian: curl.ms,
      ratio: m === null ? null : m / curl.ms, goal: null, met: null,
      note: 'start-up complete was not reported' });
  }
  // What the player waits for: the start page on screen, less the advertisement's own time.
  const pages = results.filter((r) => r.pageShown !== undefined)
    .map((r) => r.pageShown - (r.advertisement !== undefined && r.complete !== undefined ? r.complete - r.advertisement : 0));
  if (pages.length) {
    const m = median(pages);
    const goal = later ? PAGE_GOALS[set] : null;
    const text = goal ? `≤ ${goal.ratio}× the empty web-view app${goal.ms ? ` and ≤ ${goal.ms} ms` : ''}` : null;
    row({ figure: `${name}: start page loaded, advertisement excluded`, median: m, unit: 'ms', runs: pages.length,
      baseline: 'empty Qt Quick window with a WebEngineView, tiny page loaded', baselineMedian: floorView,
      ratio: floorView ? m / floorView : null, goal: text,
      met: goal && floorView ? m <= goal.ratio * floorView && (!goal.ms || m <= goal.ms) : null });
  }
}

// One content set: first launches, then later launches on copies of a storage folder that a
// launch left after it had run its course (start-up complete and a few seconds more).
async function contentSet(set, slug, generated) {
  const { server, origin, publicKey } = await startServer(dataFolder(generated));
  try {
    const settings = join(work, 'settings.json');
    writeFileSync(settings, readFileSync(join(build, 'app', 'bundle', 'settings.json'), 'utf8')
      .replaceAll('http://127.0.0.1:8080', origin).replace(/"packageKey": *""/, `"packageKey": "${publicKey}"`));

    const first = await series(origin, (i) => join(work, `first-${slug}-${i}`), settings);
    report(set, 'first launch', first);

    const seed = join(work, `seed-${slug}`);
    const complete = median(first.map((r) => r.complete).filter((v) => v !== undefined)) || LIMIT_MS;
    await new Promise((resolve) => {
      const app = spawn(APP, ['--headless', '--run-for', String(Math.max(12, Math.ceil(complete / 1000) + 8)),
        '--settings', settings, '--storage', seed, '--documents', join(work, 'documents')], { stdio: 'ignore' });
      app.on('exit', resolve);
    });
    const later = await series(origin, (i) => {
      const storage = join(work, `later-${slug}-${i}`);
      if (existsSync(seed)) cpSync(seed, storage, { recursive: true });
      return storage;
    }, settings);
    report(set, 'later launch', later);
  } finally {
    server.kill('SIGTERM');
  }
}

// A server that takes every request and never answers (a captive portal, a dead proxy): a
// launch must still reach start-up complete within its budget, on what it stored before or,
// the first time, on the shipped files.
async function hangingServer() {
  const { server, origin, publicKey } = await startServer(dataFolder(false));
  try {
    const settings = join(work, 'settings-hanging.json');
    writeFileSync(settings, readFileSync(join(build, 'app', 'bundle', 'settings.json'), 'utf8')
      .replaceAll('http://127.0.0.1:8080', origin).replace(/"packageKey": *""/, `"packageKey": "${publicKey}"`));
    const seed = join(work, 'seed-hanging');
    await new Promise((resolve) => {
      const app = spawn(APP, ['--headless', '--run-for', '8', '--settings', settings,
        '--storage', seed, '--documents', join(work, 'documents')], { stdio: 'ignore' });
      app.on('exit', resolve);
    });
    await call(origin, 'POST', '/admin/faults', { path: '/', prefix: true, delayMs: 120000 });
    for (const [kind, goal, prepare] of [
      ['first launch', 20000, (i) => join(work, `first-hanging-${i}`)],
      ['later launch', 15000, (i) => {
        const storage = join(work, `later-hanging-${i}`);
        if (existsSync(seed)) cpSync(seed, storage, { recursive: true });
        return storage;
      }]]) {
      const results = [];
      for (let i = 0; i < runs; i++) results.push(await launch(prepare(i), settings, { page: false }));
      const complete = results.map((r) => r.complete).filter((v) => v !== undefined);
      const m = median(complete);
      row({ figure: `${kind}, hanging server: start-up complete`, median: m, unit: 'ms', runs: complete.length,
        goal: `≤ ${goal} ms`, met: m !== null && complete.length === results.length && m <= goal,
        note: complete.length === results.length ? undefined : 'start-up complete was not reported in every run' });
    }
  } finally {
    await call(origin, 'DELETE', '/admin/faults').catch(() => {});
    server.kill('SIGTERM');
  }
}

try {
  await hangingServer();
  await contentSet('sample data', 'sample', false);
  await contentSet('2,000 articles', 'generated', true);
} finally {
  rmSync(work, { recursive: true, force: true });
}
