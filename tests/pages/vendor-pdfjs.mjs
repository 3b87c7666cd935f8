// Copies the PDF renderer from the installed pdfjs-dist into the page bundle.
// Run after changing the pdfjs-dist version: npm run vendor
import { cpSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const from = join(here, 'node_modules', 'pdfjs-dist');
const to = join(here, '..', '..', 'bundle', 'html', 'js', 'vendor', 'pdfjs');

export const VENDORED = ['legacy/build/pdf.min.mjs', 'legacy/build/pdf.worker.min.mjs', 'LICENSE'];
export const VENDORED_DIRS = ['standard_fonts'];
export const vendorTarget = to;
export const vendorSource = from;

export function vendoredName(file) { return file.split('/').pop(); }

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  rmSync(to, { recursive: true, force: true });
  mkdirSync(to, { recursive: true });
  for (const f of VENDORED) cpSync(join(from, f), join(to, vendoredName(f)));
  for (const d of VENDORED_DIRS) cpSync(join(from, d), join(to, d), { recursive: true });
  const { version } = JSON.parse(readFileSync(join(from, 'package.json'), 'utf8'));
  writeFileSync(join(to, 'VERSION'), `pdfjs-dist ${version} (legacy build), from npm\n`);
  console.log(`vendored pdfjs-dist ${version} into ${to}`);
}
