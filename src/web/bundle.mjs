// Joins the page's modules into the one script the page loads, so that it costs one request
// rather than one per module (ten of them would queue behind the browser's six connections and
// hold up the module's start).
//
//   node bundle.mjs FOLDER ENTRY OUT      e.g. node bundle.mjs src/web/app main.js site/app.js
//
// Each module becomes a function run once, in the order the imports need, that answers its exports;
// an import becomes a constant taken from those. The modules keep to a plain form, and anything
// else stops the build with the file and line: imports of the folder's own files on one line each,
// `import * as NAME` or `import { A, B as C }`; exports only in front of a function, an async
// function, a class or a const (a const never changes, so a copy is as good as a live binding).
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';

const [folder, entry, out] = process.argv.slice(2);
if (!folder || !entry || !out) {
  console.error('usage: node bundle.mjs FOLDER ENTRY OUT');
  process.exit(2);
}

const IMPORT = /^import\s+(\*\s+as\s+\w+|\{[^}]*\})\s+from\s+'\.\/([\w-]+\.js)';\s*$/;
const EXPORT = /^export\s+(async\s+function\*?|function\*?|class|const)\s+(\w+)/;

function fail(file, line, why) {
  console.error(`bundle.mjs: ${path.join(folder, file)}:${line}: ${why}`);
  process.exit(1);
}

// name -> { imports: [file], body: text }
const modules = new Map();
const order = [];

function read(file, from = []) {
  if (from.includes(file)) fail(file, 1, `imports itself through ${from.join(' -> ')}`);
  if (modules.has(file)) return;
  let text;
  try {
    text = readFileSync(path.join(folder, file), 'utf8');
  } catch (err) {
    fail(from.at(-1) ?? file, 1, `cannot read ${file}: ${err.message}`);
  }
  const needs = [];
  const exported = [];
  const lines = text.split('\n').map((line, i) => {
    if (/^\s*import\b/.test(line) && !/^\s*import\s*\(/.test(line)) {
      const m = IMPORT.exec(line);
      if (!m) fail(file, i + 1, 'an import the bundler does not know');
      needs.push(m[2]);
      const what = m[1].startsWith('*')
        ? m[1].replace(/^\*\s+as\s+/, '')
        : m[1].replace(/(\w+)\s+as\s+(\w+)/g, '$1: $2');
      return `const ${what} = __modules[${JSON.stringify(m[2])}];`;
    }
    if (/^\s*export\b/.test(line)) {
      const m = EXPORT.exec(line);
      if (!m) fail(file, i + 1, 'an export the bundler does not know (export a function, class or const)');
      exported.push(m[2]);
      return line.replace(/^export\s+/, '');
    }
    if (/\bimport\.meta\b/.test(line)) fail(file, i + 1, 'import.meta has no meaning in one script');
    return line;
  });
  for (const need of needs) read(need, [...from, file]);
  modules.set(file, { lines, exported });
  order.push(file);
}

read(entry);
let script = '// The page\'s modules, joined by src/web/bundle.mjs: edit those, not this.\n';
script += '(() => {\n\'use strict\';\nconst __modules = {};\n';
for (const file of order) {
  const { lines, exported } = modules.get(file);
  script += `\n// --- ${file}\n__modules[${JSON.stringify(file)}] = (() => {\n`;
  script += lines.join('\n').replace(/\n*$/, '\n');
  script += `return Object.freeze({ ${exported.join(', ')} });\n})();\n`;
}
script += '})();\n';
writeFileSync(out, script);
