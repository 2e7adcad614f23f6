// ESLint for the project's JavaScript: the page's modules (web/js), the
// page's build scripts, the browser tests and the page's benchmark. Run by
// scripts/format.sh with the ESLint that tests/web's lockfile pins.
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    files: ['web/js/**/*.js'],
    languageOptions: {
      sourceType: 'module',
      globals: { ...globals.browser, ...globals.worker, RechteckeModule: 'readonly' },
    },
  },
  {
    files: ['web/*.mjs', 'tests/web/*.mjs', 'tests/web/page/*.mjs', 'bench/*.mjs'],
    languageOptions: { sourceType: 'module', globals: { ...globals.node } },
  },
  {
    // The tests' page functions run in the browser.
    files: ['tests/web/*.mjs', 'tests/web/page/*.mjs', 'bench/*.mjs'],
    languageOptions: { globals: { ...globals.browser, RechteckeModule: 'readonly', RechteckeHost: 'readonly' } },
  },
];
