// Cold start of the headless app against the demo server on loopback: the launch image's first
// frame, the advertisement, start-up complete and the start page loaded, on a first launch (empty
// storage folder) and on later launches (everything stored), for the sample data and generated
// content sets of 2,000 and 20,000 articles. Beside every launch, in the same run: the floors
// (an empty Qt Quick window, the same with a web view loading a tiny page) and curl fetching the
// launch's requests ten at a time. Each launch's process tree (the web engine's processes too) is
// sampled for its memory (PSS) and read for its CPU time.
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
// The demo server's admin routes want this token; its log shows no credentials, so the curl
// baseline sends the sample game's Basic header where the log says the app sent it.
const ADMIN_TOKEN = randomBytes(16).toString('hex');
const APP_AUTH = 'Basic ' + Buffer.from('7:com.tarvel.mobile.demo').toString('base64');

const TRACE = !!process.env.BENCH_TRACE; // every line of the app and the floors, timed, to stderr
const APP = process.env.BENCH_APP || join(build, 'app', 'tarvel-app'); // another binary to compare
const FLOOR = join(build, 'bench', 'tarvel-floor-window');
const TINY_PAGE = join(work, 'tiny.html');
writeFileSync(TINY_PAGE, '<!doctype html><meta charset="utf-8"><title>floor</title><p>floor</p>');
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s.length ? s[Math.floor((s.length - 1) / 2)] : null; };
const row = (r) => console.log(JSON.stringify({ bench: 'startup', ...r }));

// The sample data, or a copy of it whose content is a generated set: three images an article, one
// gallery of five images and 1.5 videos per ten articles, 100 feed items (about 3.7 files an article).
function dataFolder(articles) {
  const sample = join(root, 'server', 'data');
  if (!articles) return sample;
  const data = join(work, `generated-data-${articles}`);
  cpSync(sample, data, { recursive: true });
  execFileSync(join(build, 'server', 'tarvel-demo-server'), ['--generate-content', '--out', data,
    '--articles', String(articles), '--images', '3', '--galleries', String(articles / 10),
    '--videos', String(articles * 3 / 20), '--feeditems', '100'], { stdio: 'ignore' });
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

// ---- a process and everything it started

const TICKS = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' })) || 100;

// /proc/PID/stat's fields after the command's closing parenthesis (the name may hold spaces).
function statFields(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  } catch { return null; }
}

// The process and its descendants (the web engine's zygote, renderers, GPU and utility
// processes), from every process's parent as /proc shows it (a scan of every process: about 5 ms
// here).
function processTree(pid) {
  const children = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const f = statFields(name);
    if (!f) continue;
    const parent = Number(f[1]);
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(Number(name));
  }
  const tree = [pid];
  for (let i = 0; i < tree.length; i++) tree.push(...(children.get(tree[i]) || []));
  return tree;
}

// The tree's memory in MB: its proportional set size (a shared page counts once over the processes
// sharing it, those outside the tree too) and its private pages alone (what no other process
// shares, so other programs of the same libraries running meanwhile do not move it).
function treeMemory(tree) {
  let pss = 0, own = 0;
  const kb = (text, field) => Number((text.match(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm')) || [0, 0])[1]);
  for (const pid of tree) {
    try {
      const text = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      pss += kb(text, 'Pss');
      own += kb(text, 'Private_Clean') + kb(text, 'Private_Dirty');
    } catch { /* ended meanwhile */ }
  }
  return { pss: pss / 1024, own: own / 1024 };
}

// User and system time of the tree in ms, with what its processes' reaped children used.
function treeCpuMs(tree) {
  let ticks = 0;
  for (const pid of tree) {
    const f = statFields(pid);
    if (f) ticks += Number(f[11]) + Number(f[12]) + Number(f[13]) + Number(f[14]);
  }
  return ticks * 1000 / TICKS;
}

// The peak PSS of a process tree while it runs, sampled every 50 ms and once more at the end. The
// tree is looked up again at every second sample of the first second, when the web engine starts
// its processes, and at every tenth after that, so the scans keep to a few percent of the bench's
// thread, which also times the app's lines.
function memorySampler(pid) {
  let tree = [pid], n = 0;
  const peak = { pss: 0, own: 0 };
  const sample = (fresh) => {
    if (fresh || (n < 20 ? n % 2 === 0 : n % 10 === 0)) tree = processTree(pid);
    n++;
    const now = treeMemory(tree);
    peak.pss = Math.max(peak.pss, now.pss);
    peak.own = Math.max(peak.own, now.own);
  };
  const timer = setInterval(sample, 50);
  return { stop() { clearInterval(timer); sample(true); return peak; } };
}

// ---- launches

// A program's JSON lines, each moment the time after the process start (ms); seen(e, at) keeps
// what it wants in at and says when the run has seen enough. At that moment the process tree's
// CPU time is read (at.cpuMs) and the process ended; at.peakMB is its PSS peak until then, at.ownMB
// the peak of its private pages.
function timeLines(program, args, seen) {
  const start = process.hrtime.bigint();
  const app = spawn(program, args, { stdio: ['ignore', 'pipe', TRACE ? 'pipe' : 'ignore'] });
  if (TRACE) app.stderr.on('data', (chunk) => process.stderr.write(`${(Number(process.hrtime.bigint() - start) / 1e6).toFixed(1)} ${chunk}`));
  const memory = memorySampler(app.pid);
  const at = {};
  let lastStep = null, rest = '', ended = false;
  return new Promise((resolve) => {
    app.stdout.on('data', (chunk) => {
      const now = Number(process.hrtime.bigint() - start) / 1e6;
      const lines = (rest + chunk).split('\n');
      rest = lines.pop();
      for (const line of lines) {
        if (TRACE) console.error(`${program === APP ? 'app' : 'floor'} ${now.toFixed(1)} ${line}`);
        let e;
        try { e = JSON.parse(line); } catch { continue; }
        if (e.event === 'step') lastStep = { name: e.name, ms: now };
        if (e.event === 'firstFrame' && at.firstFrame === undefined) at.firstFrame = now;
        at.now = now;
        if (!ended && seen(e, at)) {
          ended = true;
          const peak = memory.stop();
          at.peakMB = peak.pss;
          at.ownMB = peak.own;
          at.cpuMs = treeCpuMs(processTree(app.pid));
          app.kill('SIGTERM');
        }
      }
    });
    app.on('exit', () => {
      if (!ended) memory.stop();
      delete at.now;
      resolve({ ...at, lastStep });
    });
  });
}

// One launch of the app: the time of each moment after the process start, in ms. A first launch
// runs until its content queue has run out of transfers as well (the launch budget may hand out
// before), a later one until its start page has loaded; page: false stops at start-up complete.
function launch(storage, settings, limitMs, { page = true, first = false } = {}) {
  const args = ['--headless', '--run-for', String(Math.ceil(limitMs / 1000)), '--settings', settings, '--storage', storage,
    '--documents', join(work, 'documents')];
  return timeLines(APP, args, (e, at) => {
    if (e.event === 'advertisement' && at.advertisement === undefined) { at.advertisement = at.now; at.adTime = e.time; }
    if (e.event === 'startupComplete' && at.complete === undefined) at.complete = at.now;
    if (e.event === 'contentQueueCompleted' && at.queue === undefined) at.queue = at.now;
    // The start page: the first page a view finishes. It may load under the advertisement; it is
    // on screen once start-up is complete, so it counts at the later of the two.
    if (e.event === 'pageLoaded' && at.pageLoaded === undefined) { at.pageLoaded = at.now; at.pageUrl = e.url; }
    if (at.complete !== undefined && at.pageLoaded !== undefined && at.pageShown === undefined)
      at.pageShown = Math.max(at.complete, at.pageLoaded);
    if (!page) return at.complete !== undefined;
    return at.pageShown !== undefined && (!first || at.queue !== undefined);
  });
}

// A launch that runs its course: until its content queue has completed and its start page has
// loaded, and a few seconds more for the files it writes after them.
function seedLaunch(storage, settings, limitMs) {
  const app = spawn(APP, ['--headless', '--run-for', String(Math.ceil(limitMs / 1000)), '--settings', settings,
    '--storage', storage, '--documents', join(work, 'documents')], { stdio: ['ignore', 'pipe', 'ignore'] });
  let rest = '', queue = false, page = false, timer = null;
  app.stdout.on('data', (chunk) => {
    const lines = (rest + chunk).split('\n');
    rest = lines.pop();
    for (const line of lines) {
      queue ||= line.includes('"contentQueueCompleted"');
      page ||= line.includes('"pageLoaded"');
      if (queue && page && !timer) timer = setTimeout(() => app.kill('SIGTERM'), 5000);
    }
  });
  return new Promise((resolve) => app.on('exit', () => { clearTimeout(timer); resolve(); }));
}

// The empty web-view app, to its page's load: the tiny page, or the address given (a launch's
// own start page in its storage folder).
function floorView(address) {
  return timeLines(FLOOR, address ? ['--url', address] : ['--webview', TINY_PAGE], (e, at) => {
    if (e.event === 'pageLoaded') at.pageLoaded = at.now;
    return at.pageLoaded !== undefined;
  });
}

// An admin call; one the server refuses ends the bench, so no figure stands on a fault or a log
// that was never set.
async function call(origin, method, path, body) {
  const r = await fetch(origin + path, { method,
    headers: { 'X-Admin-Token': ADMIN_TOKEN, ...(body === undefined ? {} : { 'Content-Type': 'application/json' }) },
    ...(body === undefined ? {} : { body: JSON.stringify(body) }) });
  if (!r.ok) throw new Error(`demo server: ${method} ${path}: ${r.status} ${await r.text()}`);
  return method === 'GET' ? r.json() : null;
}

// The GETs the server answered since the last clear, as a curl configuration. A header in a
// configuration goes with every transfer of its group, so the requests the app signed form a
// group of their own after "next".
async function curlConfig(origin) {
  const log = await call(origin, 'GET', '/admin/requests');
  const groups = { plain: '', signed: '' };
  let n = 0;
  for (const r of log.requests || []) {
    if (r.method !== 'GET') continue;
    groups[r.appAuth ? 'signed' : 'plain'] += `url = "${origin}${r.path}${r.query ? '?' + r.query : ''}"\noutput = "@OUT@/${n++}"\n`;
  }
  const each = 'compressed\ngloboff\n';
  const config = each + groups.plain + 'next\n' + each + `header = "Authorization: ${APP_AUTH}"\n` + groups.signed;
  return { config, requests: n };
}

// curl fetching those requests ten at a time, in one process whose connections stay open from
// one transfer to the next, asking for gzip as the app does, writing every file as the app does,
// timed from its process start as the app is.
function curlMs(requests) {
  const out = mkdtempSync(join(work, 'curl.'));
  writeFileSync(join(out, 'curl.cfg'), requests.config.replaceAll('@OUT@', out));
  const t = process.hrtime.bigint();
  // A failed transfer (the app's own 404s and 401s are asked again) does not stop the others.
  try { execFileSync('curl', ['-s', '--no-progress-meter', '--parallel', '--parallel-immediate', '--parallel-max', '10', '-K', join(out, 'curl.cfg')], { stdio: 'ignore' }); } catch { /* timed all the same */ }
  const ms = Number(process.hrtime.bigint() - t) / 1e6;
  rmSync(out, { recursive: true, force: true });
  return ms;
}

// Each launch's moments, with the floors and curl run after it, so that load from elsewhere
// falls on all of them alike. curl fetches the requests of the series' first launch.
async function series(origin, prepare, settings, limitMs, first) {
  const results = [];
  let requests = null;
  for (let i = 0; i < runs; i++) {
    const storage = prepare(i);
    // The copy of a stored folder (a gigabyte at 20,000 articles) leaves its writes to the disk
    // pending: written out first, so that neither the launch nor its floors meet them.
    execFileSync('sync');
    if (i === 0) await call(origin, 'DELETE', '/admin/requests');
    const r = await launch(storage, settings, limitMs, { first });
    if (i === 0) requests = await curlConfig(origin);
    r.curl = curlMs(requests);
    r.requests = requests.requests;
    r.floorWindow = (await timeLines(FLOOR, [], () => false)).firstFrame;
    const view = await floorView();
    Object.assign(r, { floorView: view.pageLoaded, floorPeakMB: view.peakMB, floorOwnMB: view.ownMB, floorCpuMs: view.cpuMs });
    // The same app with the launch's own start page and the page files it left: what the page
    // costs with none of the launch's work beside it.
    if (!first && r.pageUrl) r.floorStartPage = (await floorView(r.pageUrl)).pageLoaded;
    results.push(r);
  }
  return results;
}

// ---- rows

// Goals of a later launch: start page (advertisement excluded) against the empty web-view app.
const PAGE_GOALS = {
  'sample data': { ratio: 1.5 },
  '2,000 articles': { ratio: 1.6, ms: 300 },
  '20,000 articles': { ms: 1200 },
};
const DATA_RUN_GOAL = 1.2; // × curl, for the generated sets
const MEMORY_GOAL = { '20,000 articles': 250 }; // MB, a later launch
const CPU_GOAL = { 'sample data': 1.4 }; // × the empty web-view app, a later launch
const LINEAR_GOAL = 1.1; // time an article, 20,000 against 2,000 articles

const pick = (results, k) => results.map((r) => r[k]).filter((v) => v !== undefined);
const medianOf = (results, k) => median(pick(results, k));
const ratioOf = (a, b) => (a === null || !b ? null : a / b);

// What the player waits for: the start page on screen, less the time the advertisement asks to
// stand. Only that: work of the app's that holds the advertisement up longer counts.
function pageTimes(results) {
  return results.filter((r) => r.pageShown !== undefined)
    .map((r) => r.pageShown - (r.advertisement !== undefined && r.complete !== undefined
      ? Math.min(r.complete - r.advertisement, r.adTime || 0) : 0));
}

function report(set, kind, results) {
  const n = results.length;
  const name = `${kind}, ${set}`;
  const later = kind === 'later launch';
  const floorWindow = medianOf(results, 'floorWindow');
  const floorView = medianOf(results, 'floorView');
  const curl = medianOf(results, 'curl');
  const curlLabel = `curl ×10 gzip keep-alive, ${results[0].requests} requests`;
  // The first frame guards the launch image: nothing the app loads may come before it (the same
  // on both kinds of launch; the goal stands on the later one).
  const frame = medianOf(results, 'firstFrame');
  row({ figure: `${name}: first frame`, median: frame, unit: 'ms', runs: n,
    baseline: 'empty Qt Quick window', baselineMedian: floorWindow, ratio: ratioOf(frame, floorWindow),
    goal: later ? '≤ 1.2× the empty window' : null,
    met: !later || frame === null || !floorWindow ? null : frame <= 1.2 * floorWindow });
  const ad = medianOf(results, 'advertisement');
  if (ad !== null)
    row({ figure: `${name}: advertisement shows`, median: ad, unit: 'ms', runs: pick(results, 'advertisement').length });
  // How long the advertisement stood, reported apart so that no figure hides a short or long one.
  const shown = results.filter((r) => r.advertisement !== undefined && r.complete !== undefined)
    .map((r) => r.complete - r.advertisement);
  if (shown.length)
    row({ figure: `${name}: advertisement's own time (shown until start-up complete; its setting ${medianOf(results, 'adTime') || 0} ms)`,
      median: median(shown), unit: 'ms', runs: shown.length });
  if (pick(results, 'complete').length) {
    const m = medianOf(results, 'complete');
    row({ figure: `${name}: start-up complete`, median: m, unit: 'ms', runs: pick(results, 'complete').length,
      baseline: curlLabel, baselineMedian: curl, ratio: ratioOf(m, curl) });
  } else {
    const steps = results.map((r) => r.lastStep).filter(Boolean);
    const m = median(steps.map((s) => s.ms));
    row({ figure: `${name}: last start-up step (${steps.length ? steps[steps.length - 1].name : 'none'})`, median: m,
      unit: 'ms', runs: steps.length, baseline: curlLabel, baselineMedian: curl, ratio: ratioOf(m, curl),
      note: 'start-up complete was not reported' });
  }
  // A first launch's data run: every list and file the content asks for, the same requests as curl's.
  if (!later) {
    const queue = pick(results, 'queue');
    const m = median(queue);
    const goal = set !== 'sample data';
    row({ figure: `${name}: first data run (to the content queue's completion)`, median: m, unit: 'ms', runs: queue.length,
      baseline: curlLabel, baselineMedian: curl, ratio: ratioOf(m, curl),
      goal: goal ? `≤ ${DATA_RUN_GOAL}× curl` : null, met: goal && m !== null ? m <= DATA_RUN_GOAL * curl && queue.length === n : null,
      note: queue.length === n ? undefined : 'the queue did not complete in every run' });
  }
  const pages = pageTimes(results);
  if (pages.length) {
    const m = median(pages);
    const goal = later ? PAGE_GOALS[set] : null;
    const text = goal ? [goal.ratio && `≤ ${goal.ratio}× the empty web-view app`, goal.ms && `≤ ${goal.ms} ms`].filter(Boolean).join(' and ') : null;
    row({ figure: `${name}: start page loaded, advertisement excluded`, median: m, unit: 'ms', runs: pages.length,
      baseline: 'empty web-view app, tiny page loaded', baselineMedian: floorView,
      ratio: ratioOf(m, floorView), goal: text,
      met: goal && floorView ? (!goal.ratio || m <= goal.ratio * floorView) && (!goal.ms || m <= goal.ms) && pages.length === n : null });
  }
  const startPage = medianOf(results, 'floorStartPage');
  if (later && startPage !== null)
    row({ figure: `${name}: the start page alone, in the empty web-view app (its page files as the launch left them, none of its work)`,
      median: startPage, unit: 'ms', runs: pick(results, 'floorStartPage').length,
      baseline: 'empty web-view app, tiny page loaded', baselineMedian: floorView, ratio: ratioOf(startPage, floorView) });
  // Everything the launch's processes hold at its peak, the web engine's included.
  const peak = medianOf(results, 'peakMB');
  const memoryGoal = later ? MEMORY_GOAL[set] : undefined;
  row({ figure: `${name}: peak memory, all processes (PSS)`, median: peak, unit: 'MB', runs: pick(results, 'peakMB').length,
    baseline: 'empty web-view app', baselineMedian: medianOf(results, 'floorPeakMB'),
    ratio: ratioOf(peak, medianOf(results, 'floorPeakMB')),
    goal: memoryGoal ? `≤ ${memoryGoal} MB` : null, met: memoryGoal ? peak <= memoryGoal : null,
    note: `private pages alone ${medianOf(results, 'ownMB')?.toFixed(0)} MB, the floor's ${medianOf(results, 'floorOwnMB')?.toFixed(0)} MB` });
  if (later) {
    const cpu = medianOf(results, 'cpuMs'), floorCpu = medianOf(results, 'floorCpuMs');
    const goal = CPU_GOAL[set];
    row({ figure: `${name}: CPU time to the start page, all processes (user + system)`, median: cpu, unit: 'ms',
      runs: pick(results, 'cpuMs').length, baseline: 'empty web-view app, to its page', baselineMedian: floorCpu,
      ratio: ratioOf(cpu, floorCpu), goal: goal ? `≤ ${goal}× the empty web-view app` : null,
      met: goal && floorCpu ? cpu <= goal * floorCpu : null });
  }
}

// Time an article from 2,000 to 20,000: each set's figure above the sample data's, an article.
function growthRows(sets) {
  const [sample, small, large] = ['sample data', '2,000 articles', '20,000 articles'].map((s) => sets[s]);
  if (!sample || !small || !large) return;
  const grow = (f) => {
    const base = f(sample), a = f(small), b = f(large);
    return base === null || a === null || b === null || a <= base ? null : ((b - base) / 20000) / ((a - base) / 2000);
  };
  const page = grow((s) => median(pageTimes(s.later)));
  row({ figure: 'later launch, start page loaded: time an article, 20,000 vs 2,000 articles (each above the sample data)',
    median: page, unit: '×', runs: large.later.length, goal: `≤ ${LINEAR_GOAL}×`, met: page === null ? null : page <= LINEAR_GOAL });
  // The same for the CPU time of the launch: work that the page's load hides at 2,000 articles
  // (the lists are handled while it loads) still counts here, so this row shows how the work grows.
  const cpu = grow((s) => medianOf(s.later, 'cpuMs'));
  row({ figure: 'later launch, CPU time to the start page: time an article, 20,000 vs 2,000 articles (each above the sample data)',
    median: cpu, unit: '×', runs: large.later.length });
  const queue = grow((s) => medianOf(s.first, 'queue'));
  const curl = grow((s) => medianOf(s.first, 'curl'));
  row({ figure: 'first launch, first data run: time an article, 20,000 vs 2,000 articles (each above the sample data)',
    median: queue, unit: '×', runs: large.first.length,
    note: curl === null ? undefined : `curl's own ${curl.toFixed(2)}×` });
}

// One content set: first launches, then later launches on copies of a storage folder that a
// launch left after it had run its course (its content queue completed, and a few seconds more).
async function contentSet(set, slug, articles, limitMs) {
  const { server, origin, publicKey } = await startServer(dataFolder(articles));
  try {
    const settings = join(work, 'settings.json');
    writeFileSync(settings, readFileSync(join(build, 'app', 'bundle', 'settings.json'), 'utf8')
      .replaceAll('http://127.0.0.1:8080', origin).replace(/"packageKey": *""/, `"packageKey": "${publicKey}"`));

    const first = await series(origin, (i) => join(work, `first-${slug}-${i}`), settings, limitMs, true);
    report(set, 'first launch', first);
    for (let i = 0; i < runs; i++) rmSync(join(work, `first-${slug}-${i}`), { recursive: true, force: true });

    const seed = join(work, `seed-${slug}`);
    await seedLaunch(seed, settings, limitMs);
    const later = await series(origin, (i) => {
      const storage = join(work, `later-${slug}-${i}`);
      rmSync(storage, { recursive: true, force: true });
      if (existsSync(seed)) cpSync(seed, storage, { recursive: true });
      return storage;
    }, settings, limitMs, false);
    report(set, 'later launch', later);
    for (let i = 0; i < runs; i++) rmSync(join(work, `later-${slug}-${i}`), { recursive: true, force: true });
    rmSync(seed, { recursive: true, force: true });
    return { first, later };
  } finally {
    server.kill('SIGTERM');
  }
}

// A server that takes every request and never answers (a captive portal, a dead proxy): a
// launch must still reach start-up complete within its budget, on what it stored before or,
// the first time, on the shipped files.
async function hangingServer() {
  const { server, origin, publicKey } = await startServer(dataFolder(0));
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
      for (let i = 0; i < runs; i++) results.push(await launch(prepare(i), settings, 30000, { page: false }));
      const complete = pick(results, 'complete');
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

// BENCH_STARTUP_SETS (comma-separated slugs: hanging, sample, 2000, 20000) runs a part only.
const only = (process.env.BENCH_STARTUP_SETS || 'hanging,sample,2000,20000').split(',');
try {
  if (only.includes('hanging')) await hangingServer();
  const sets = {};
  for (const [set, slug, articles, limitMs] of [['sample data', 'sample', 0, 30000],
    ['2,000 articles', '2000', 2000, 60000], ['20,000 articles', '20000', 20000, 240000]])
    if (only.includes(slug)) sets[set] = await contentSet(set, slug, articles, limitMs);
  growthRows(sets);
} finally {
  rmSync(work, { recursive: true, force: true });
}
