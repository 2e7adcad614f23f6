// The module's code as base64 text, for the page's one file:
//
//   node base64.mjs INPUT OUTPUT

import fs from 'node:fs';

const [input, output] = process.argv.slice(2);
if (!input || !output) {
  console.error('usage: node base64.mjs INPUT OUTPUT');
  process.exit(2);
}
fs.writeFileSync(`${output}.tmp`, fs.readFileSync(input).toString('base64'));
fs.renameSync(`${output}.tmp`, output);
