// Google Benchmark's JSON output (with repetitions) → the bench table's rows. A benchmark named
// X_Baseline/ARGS is the baseline of X/ARGS; a counter curl_s is a baseline of curl in seconds.
// Figures are named without the "BM_" of the functions.
// Usage: node gbench-rows.mjs AREA JSON_FILE
import { readFileSync } from 'node:fs';

const [area, file] = process.argv.slice(2);
const TO_MS = { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 };

const all = JSON.parse(readFileSync(file, 'utf8')).benchmarks || [];
const medians = all.filter((b) => b.aggregate_name === 'median' || (b.run_type === 'iteration' && !all.some((o) => o.aggregate_name === 'median' && o.run_name === b.run_name)));
const runs = (name) => all.filter((b) => b.run_type === 'iteration' && b.run_name === name).length;
const ms = (b) => b.real_time * TO_MS[b.time_unit];
// A baseline may time itself (manual_time) where its figure does not: names match without the timing.
const plain = (name) => name.replace(/\/(iterations:\d+|manual_time|real_time)/g, '');
const byName = new Map(medians.map((b) => [plain(b.run_name), b]));

for (const b of medians) {
  if (b.run_name.includes('_Baseline')) continue;
  const base = byName.get(plain(b.run_name).replace(/^([^/]+)/, '$1_Baseline'));
  const r = { bench: area, figure: plain(b.run_name).replace(/^BM_/, ''), median: ms(b), unit: 'ms', runs: runs(b.run_name) };
  if (base) Object.assign(r, { baseline: base.label || 'baseline', baselineMedian: ms(base), ratio: ms(b) / ms(base) });
  else if (typeof b.curl_s === 'number') Object.assign(r, { baseline: 'curl ×10', baselineMedian: b.curl_s * 1e3, ratio: ms(b) / (b.curl_s * 1e3) });
  // Counters of the figure and of its baseline go into the note.
  const extra = [b, base].filter(Boolean).flatMap((x) => Object.entries(x)).filter(([k, v]) => typeof v === 'number' && !['real_time', 'cpu_time', 'iterations', 'repetitions', 'repetition_index', 'threads', 'family_index', 'per_family_instance_index', 'curl_s', 'app_vs_curl', 'items_per_second', 'bytes_per_second'].includes(k));
  if (extra.length) r.note = extra.map(([k, v]) => `${k} ${Number.isInteger(v) ? v : v.toFixed(1)}`).join(', ');
  console.log(JSON.stringify(r));
}
