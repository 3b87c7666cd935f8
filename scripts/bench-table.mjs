// The benchmark table: reads the rows the bench programs printed (one JSON object a line:
// bench, figure, median, unit, runs, baseline, baselineMedian, ratio, goal, met, note), prints a
// Markdown table of the goals and one of every figure, and writes both into docs/performance.md
// between its two markers.
// Usage: node bench-table.mjs ROWS_FILE DOC_FILE COMMIT
import { readFileSync, writeFileSync, existsSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';

const [rowsFile, docFile, commit] = process.argv.slice(2);
const rows = readFileSync(rowsFile, 'utf8').split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));

const num = (v) => (v === null || v === undefined ? '' : Math.abs(v) >= 100 ? v.toFixed(0) : Math.abs(v) >= 10 ? v.toFixed(1) : v.toFixed(2));
const withUnit = (v, unit) => (v === null || v === undefined ? '–' : `${num(v)} ${unit}`);
const cell = (s) => String(s ?? '').replaceAll('|', '\\|');
const verdict = (r) => (r.met === true ? 'met' : r.met === false ? '**not met**' : '');

// The goals first, each beside its floor, then every figure.
const goals = rows.filter((r) => r.goal);
const lines = [
  `${cpus().length} cores, load average ${loadavg().map((l) => l.toFixed(1)).join(' / ')} (1 / 5 / 15 min, at the end), ${new Date().toISOString().replace(/\.\d+Z$/, 'Z')}, commit ${commit}. Medians of the runs shown; the ratio is figure ÷ baseline, both measured in the same run.`,
  '',
  '### Goals',
  '',
  '| Bench | Figure | Median | Floor | Floor median | Ratio | Goal | |',
  '|---|---|---|---|---|---|---|---|',
  ...goals.map((r) => `| ${cell(r.bench)} | ${cell(r.figure)} | ${withUnit(r.median, r.unit)} | ${cell(r.baseline)} | ${r.baseline ? withUnit(r.baselineMedian, r.unit) : ''} | ${r.ratio == null ? '' : num(r.ratio) + '×'} | ${cell(r.goal)} | ${verdict(r) || 'not measured'} |`),
  '',
  '### Every figure',
  '',
  '| Bench | Figure | Median | Runs | Baseline | Baseline median | Ratio | Goal | |',
  '|---|---|---|---|---|---|---|---|---|',
  ...rows.map((r) => `| ${cell(r.bench)} | ${cell(r.figure)}${r.note ? ` (${cell(r.note)})` : ''} | ${withUnit(r.median, r.unit)} | ${r.runs ?? ''} | ${cell(r.baseline)} | ${r.baseline ? withUnit(r.baselineMedian, r.unit) : ''} | ${r.ratio == null ? '' : num(r.ratio) + '×'} | ${cell(r.goal)} | ${verdict(r)} |`),
];
const table = lines.join('\n');
console.log(table);

const BEGIN = '<!-- bench table: written by ./run bench -->', END = '<!-- end of bench table -->';
let doc = existsSync(docFile) ? readFileSync(docFile, 'utf8') : '# Performance\n';
const section = `${BEGIN}\n## All figures (\`./run bench\`)\n\n${table}\n${END}`;
const a = doc.indexOf(BEGIN), b = doc.indexOf(END);
if (a >= 0 && b > a) doc = doc.slice(0, a) + section + doc.slice(b + END.length);
else {
  // After the title and its first paragraph, before the areas' own sections.
  const at = doc.search(/\n## /);
  doc = at < 0 ? `${doc.trimEnd()}\n\n${section}\n` : `${doc.slice(0, at)}\n${section}\n${doc.slice(at)}`;
}
writeFileSync(docFile, doc);
