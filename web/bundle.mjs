// Puts the page's ES modules into one classic script, for the one file
// that holds everything: each module becomes a function scope whose
// exports are the fields of a constant named after its file ($$charts for
// charts.js), and its imports read those fields. It knows only the forms
// the page's modules use and refuses any other:
//
//   import { a, b as c } from './file.js';
//   export function f() ... | export async function f() ... | export const x = ...
//
//   node bundle.mjs ENTRY OUTPUT [--library] [--external FILE]...
//
// ENTRY's own body runs in an async function (it may await at its top),
// or, with --library, becomes $$NAME like the others. An --external file
// is not put in: its $$NAME comes from a script before this one.

import fs from 'node:fs';
import path from 'node:path';

const args = process.argv.slice(2);
const [entry, output] = args.filter((arg, i) => !arg.startsWith('--') && args[i - 1] !== '--external');
const library = args.includes('--library');
const externals = new Set(args.filter((arg, i) => args[i - 1] === '--external'));
if (!entry || !output) {
  console.error('usage: node bundle.mjs ENTRY OUTPUT [--library] [--external FILE]...');
  process.exit(2);
}

const nameOf = (file) => `$$${path.basename(file, '.js').replace(/[^\w]/g, '_')}`;
const fail = (file, message) => {
  console.error(`bundle.mjs: ${file}: ${message}`);
  process.exit(1);
};

const modules = new Map(); // file -> code, in the order they must run
function load(file, trail) {
  if (modules.has(file)) return;
  if (trail.includes(file)) fail(file, `imports itself through ${trail.join(' -> ')}`);
  let text = fs.readFileSync(file, 'utf8');
  const imports = [];
  text = text.replace(/^import\s*\{([^}]*)\}\s*from\s*'(\.\/[\w-]+\.js)';[ \t]*$/gm, (_, names, from) => {
    const target = path.join(path.dirname(file), from);
    const fields = names
      .split(',')
      .map((n) => n.trim())
      .filter(Boolean)
      .map((n) => n.replace(/^(\w+)\s+as\s+(\w+)$/, '$1: $2'));
    imports.push(`const { ${fields.join(', ')} } = ${nameOf(target)};`);
    if (!externals.has(path.basename(target))) load(target, [...trail, file]);
    return '';
  });
  if (/^\s*import\b/m.test(text)) fail(file, 'an import of another form than "import { ... } from \'./file.js\';"');
  const exported = [];
  text = text.replace(
    /^export\s+((?:async\s+)?function\s*\*?\s*|const\s+|let\s+|class\s+)([A-Za-z_$][\w$]*)/gm,
    (_, kind, name) => {
      exported.push(name);
      return `${kind}${name}`;
    },
  );
  if (/^\s*export\b/m.test(text)) fail(file, 'an export of another form than "export function|const|let|class NAME"');
  modules.set(file, { imports, body: text.trim(), exported });
}
load(entry, []);

const parts = [];
for (const [file, { imports, body, exported }] of modules) {
  const isEntry = file === entry;
  const inner = [`'use strict';`, ...imports, body].join('\n');
  if (isEntry && !library) {
    parts.push(`// ${path.basename(file)}\n(async () => {\n${inner}\n})();`);
  } else {
    parts.push(
      `// ${path.basename(file)}\nconst ${nameOf(file)} = (() => {\n${inner}\nreturn { ${exported.join(', ')} };\n})();`,
    );
  }
}
fs.writeFileSync(`${output}.tmp`, `${parts.join('\n\n')}\n`);
fs.renameSync(`${output}.tmp`, output);
