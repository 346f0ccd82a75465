// SPDX-License-Identifier: MIT
// Every npm package that a script of the project imports is declared in
// package.json, not reached through another package's dependencies.
// Usage: node --test declared_packages_test.mjs
import assert from "node:assert/strict";
import { readFileSync, readdirSync } from "node:fs";
import { builtinModules } from "node:module";
import { dirname, join } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const folders = ["tests/web", "bench/web", "tools"];

// The package of each bare specifier in static and dynamic imports and in
// createRequire's resolve.
function importedPackages(text) {
  const specifiers = [
    ...text.matchAll(/\bfrom\s+["']([^"']+)["']/g),
    ...text.matchAll(/\bimport\(\s*["']([^"']+)["']\s*\)/g),
    ...text.matchAll(/\.resolve\(\s*["']([^"'./][^"']*)["']\s*\)/g),
  ].map((match) => match[1]);
  return specifiers
    .filter((name) => !name.startsWith(".") && !name.startsWith("node:"))
    .filter((name) => !builtinModules.includes(name))
    .map((name) => name.split("/").slice(0, name.startsWith("@") ? 2 : 1).join("/"));
}

test("every imported package is in package.json", () => {
  const manifest = JSON.parse(readFileSync(join(root, "package.json"), "utf8"));
  const declared = new Set(Object.keys({ ...manifest.dependencies, ...manifest.devDependencies }));
  const missing = [];
  let scripts = 0;
  for (const folder of folders) {
    for (const name of readdirSync(join(root, folder)).filter((file) => file.endsWith(".mjs"))) {
      ++scripts;
      const text = readFileSync(join(root, folder, name), "utf8");
      for (const used of importedPackages(text)) {
        if (!declared.has(used)) missing.push(`${folder}/${name}: ${used}`);
      }
    }
  }
  assert.ok(scripts > 0, "no scripts found");
  assert.deepEqual(missing, []);
});
