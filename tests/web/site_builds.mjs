// SPDX-License-Identifier: MIT
// Builds of the site for the tests, made as a build makes the real one: from
// a copy of its staging folder (every file under its plain name), published
// by the site's own publish script. A build can carry a mark, which the page
// then reports from what actually ran: its script sets
// html[data-build=MARK] and its module carries a custom section "vesk-build"
// whose text the script puts into html[data-wasm-build] as it instantiates
// the module. Judging a page by these, not by file names, shows which build's
// script and module ran.
import { execFileSync } from "node:child_process";
import { appendFileSync, cpSync, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const webSources = fileURLToPath(new URL("../../src/web/", import.meta.url));

// A custom section of a WebAssembly module: id 0, size, name, payload (each
// short enough for one-byte sizes).
function customSection(name, text) {
  const nameBytes = Buffer.from(name);
  const payload = Buffer.from(text);
  const size = 1 + nameBytes.length + payload.length;
  if (size > 127) throw new Error("a mark that long needs a longer size field");
  return Buffer.from([0, size, nameBytes.length, ...nameBytes, ...payload]);
}

const markScript = (mark) => `
document.documentElement.dataset.build = ${JSON.stringify(mark)};
if (typeof WebAssembly === "object") {
  const instantiate = WebAssembly.instantiate;
  WebAssembly.instantiate = (module, ...rest) => {
    const [section] = WebAssembly.Module.customSections(module, "vesk-build");
    document.documentElement.dataset.wasmBuild = section ? new TextDecoder().decode(section) : "none";
    return instantiate(module, ...rest);
  };
}
`;

// Publishes stagingDir into outDir (created), marked with `mark` if given.
// Returns the published folder with what the tests need to know of it, and
// its mark.
export function publishBuild(cmake, stagingDir, outDir, { mark } = {}) {
  const staging = mkdtempSync(join(tmpdir(), "vesk-staging-"));
  try {
    cpSync(stagingDir, staging, { recursive: true });
    if (mark !== undefined) {
      appendFileSync(join(staging, "vesk.js"), markScript(mark));
      appendFileSync(join(staging, "vesk.wasm"), customSection("vesk-build", mark));
    }
    execFileSync(cmake, [`-DSTAGING_DIR=${staging}`, `-DSITE_DIR=${outDir}`,
                         `-DWORKER_TEMPLATE=${join(webSources, "sw.js.in")}`,
                         "-P", join(webSources, "publish-site.cmake")]);
  } finally {
    rmSync(staging, { recursive: true, force: true });
  }
  return { ...describeSite(outDir), mark };
}

// A published site: its folder, its files, its build (as its worker names
// it) and the published name of each plain name ("vesk.wasm").
export function describeSite(dir) {
  const files = readdirSync(dir).sort();
  const build = readFileSync(join(dir, "sw.js"), "utf8").match(/kBuild = "([0-9a-f]+)"/)[1];
  const published = (plain) => {
    const dot = plain.lastIndexOf(".");
    const pattern = new RegExp(`^${plain.slice(0, dot)}\\.[0-9a-f]{8}\\${plain.slice(dot)}$`);
    const name = files.find((file) => pattern.test(file));
    if (!name) throw new Error(`${dir} has no published ${plain}`);
    return name;
  };
  return { dir, files, build, published };
}

// The name of the cache that the worker of a site at `scopePath` keeps a
// build in.
export const cacheName = (scopePath, build) => `vesk ${scopePath} ${build}`;
