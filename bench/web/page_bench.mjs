// SPDX-License-Identifier: MIT
// Budgets of the web page, served from localhost to headless Chromium (the
// system's own):
// - the size of vesk.wasm and of the whole site;
// - what a first visit transfers, compressed, the page and the service
//   worker's copy of the site together, from tools/serve_site.py (gzip, and
//   revalidation as static hosts do it), counted on the wire;
// - the time from navigation to a page that takes input (the module loaded,
//   the form shown, the sine's field focused): from the network, and offline from
//   the service worker after one visit;
// - that offline start beside a bare page that only compiles and instantiates
//   the same vesk.wasm from a worker of its own, both served the same way and
//   loaded in turn in one browser: the median of the paired ratios.
// Usage: node bench/web/page_bench.mjs [SITE_DIR] [LOADS]   (after npm ci)
import { spawn } from "node:child_process";
import { copyFileSync, cpSync, mkdirSync, mkdtempSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { connect, createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { openSiteInChromium } from "../../tests/web/site_in_chromium.mjs";

const [siteDir = "build-web/site", loadsText = "30"] = process.argv.slice(2);
const loads = Number(loadsText);
const kWasmBudgetBytes = 150 * 1024;
const kSiteBudgetBytes = 250 * 1024;
const kFirstVisitBudgetBytes = 100 * 1024;
const kOnlineBudgetMs = 150;
const kOfflineBudgetMs = 100;
const kOfflineRatioBudget = 1.3;
const kServeScript = join(dirname(fileURLToPath(import.meta.url)), "../../tools/serve_site.py");

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Loads url and returns its time to interactive, as the page itself marks it
// (performance.now() counts from the start of this navigation).
async function timeLoad(page, url) {
  await page.goto(url);
  await page.waitForSelector("html[data-ready=true]");
  return page.evaluate(() => Number(document.documentElement.dataset.readyAt));
}

// Median and worst time to interactive over `loads` navigations.
async function timeLoads(page, url) {
  const times = [];
  for (let i = 0; i < loads; ++i) times.push(await timeLoad(page, url));
  return { median: median(times), worst: Math.max(...times) };
}

async function onlineLoads() {
  const site = await openSiteInChromium(siteDir, { blockServiceWorkers: true });
  try {
    const { page } = site;
    await page.goto(site.url);  // a first load, to warm the browser itself
    return await timeLoads(page, site.url);
  } finally {
    await site.close();
  }
}

async function offlineLoads() {
  const site = await openSiteInChromium(siteDir);
  const empty = mkdtempSync(join(tmpdir(), "vesk-bench-"));
  try {
    const { page } = site;
    await page.goto(site.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    site.server.setRoot(empty);
    await site.context.setOffline(true);
    return await timeLoads(page, site.url);
  } finally {
    await site.close();
    rmSync(empty, { recursive: true, force: true });
  }
}

// The serve script on a free port, behind a relay that counts the bytes it
// sends to the browser: headers and bodies as they went over the wire.
async function countingServeScript(dir) {
  const script = spawn("python3", [kServeScript, "--port", "0", dir], { stdio: ["ignore", "pipe", "ignore"] });
  const port = await new Promise((resolve, reject) => {
    script.stdout.once("data", (line) => resolve(Number(/127\.0\.0\.1:(\d+)/.exec(line)[1])));
    script.once("exit", (code) => reject(new Error(`serve_site.py ended (${code})`)));
  });
  const counter = { bytes: 0 };
  const relay = createServer((browser) => {
    const server = connect(port, "127.0.0.1");
    server.on("data", (chunk) => (counter.bytes += chunk.length));
    browser.pipe(server).pipe(browser);
    browser.on("error", () => server.destroy());
    server.on("error", () => browser.destroy());
  });
  await new Promise((done) => relay.listen(0, "127.0.0.1", done));
  return {
    url: `http://127.0.0.1:${relay.address().port}/`,
    counter,
    close() {
      relay.close();
      script.kill();
    },
  };
}

// A first visit with a fresh profile until the worker has every file.
async function firstVisitBytes() {
  const site = await openSiteInChromium(siteDir);
  const host = await countingServeScript(siteDir);
  try {
    await site.page.goto(host.url);
    await site.page.waitForSelector("html[data-ready=true]");
    await site.page.evaluate(() => navigator.serviceWorker.ready);
    return host.counter.bytes;
  } finally {
    host.close();
    await site.close();
  }
}

// The bare page: one module that fetches, compiles and instantiates the
// wasm, and a worker that keeps the three files; beside a copy of the site.
const kBarePage = `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>bare</title>
<script type="module" src="bare.js"></script></head><body></body></html>
`;
const kBareScript = `const stub = () => 8;
const imports = { wasi_snapshot_preview1: { fd_close: stub, fd_seek: stub, fd_write: stub } };
const module = await WebAssembly.compileStreaming(fetch("vesk.wasm"));
await WebAssembly.instantiate(module, imports);
document.documentElement.dataset.readyAt = String(performance.now());
document.documentElement.dataset.ready = "true";
navigator.serviceWorker.register("sw.js");
`;
const kBareWorker = `const files = ["./", "bare.js", "vesk.wasm"];
self.addEventListener("install", (event) =>
  event.waitUntil(caches.open("bare").then((cache) => cache.addAll(files)).then(() => self.skipWaiting())));
self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()));
self.addEventListener("fetch", (event) =>
  event.respondWith(caches.match(event.request, { ignoreSearch: true }).then((hit) => hit ?? fetch(event.request))));
`;

async function pairedOfflineLoads() {
  const root = mkdtempSync(join(tmpdir(), "vesk-bench-pair-"));
  const empty = join(root, "empty");
  mkdirSync(empty);
  cpSync(siteDir, join(root, "vesk"), { recursive: true });
  mkdirSync(join(root, "bare"));
  writeFileSync(join(root, "bare", "index.html"), kBarePage);
  writeFileSync(join(root, "bare", "bare.js"), kBareScript);
  writeFileSync(join(root, "bare", "sw.js"), kBareWorker);
  copyFileSync(join(siteDir, wasmName), join(root, "bare", "vesk.wasm"));
  const site = await openSiteInChromium(root);
  try {
    const { page } = site;
    const urls = { vesk: `${site.url}vesk/`, bare: `${site.url}bare/` };
    for (const url of Object.values(urls)) {
      await page.goto(url);
      await page.evaluate(() => navigator.serviceWorker.ready);
    }
    site.server.setRoot(empty);
    await site.context.setOffline(true);
    const times = { vesk: [], bare: [] };
    const ratios = [];
    for (let i = 0; i < loads; ++i) {
      // In turn, each page first every other time.
      for (const which of i % 2 ? ["bare", "vesk"] : ["vesk", "bare"]) times[which].push(await timeLoad(page, urls[which]));
      ratios.push(times.vesk[i] / times.bare[i]);
    }
    return { vesk: median(times.vesk), bare: median(times.bare), ratio: median(ratios),
             ratios: [Math.min(...ratios), Math.max(...ratios)] };
  } finally {
    await site.close();
    rmSync(root, { recursive: true, force: true });
  }
}

// The site's own files: not the gzipped copies built beside them.
const files = readdirSync(siteDir).filter((name) => statSync(join(siteDir, name)).isFile() && !name.endsWith(".gz"));
const siteBytes = files.reduce((sum, name) => sum + statSync(join(siteDir, name)).size, 0);
// The module under its published name, vesk.<hash>.wasm.
const wasmName = files.find((name) => /^vesk\.[0-9a-f]{8}\.wasm$/.test(name));
const wasmBytes = statSync(join(siteDir, wasmName)).size;
const firstVisit = await firstVisitBytes();
const online = await onlineLoads();
const offline = await offlineLoads();
const paired = await pairedOfflineLoads();

const verdict = (ok) => (ok ? "within budget" : "OVER BUDGET");
const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;
console.log(`vesk.wasm: ${kb(wasmBytes)} (budget ${kb(kWasmBudgetBytes)}): ` +
            verdict(wasmBytes <= kWasmBudgetBytes));
console.log(`the whole site, ${files.length} files: ${kb(siteBytes)} (budget ${kb(kSiteBudgetBytes)}): ` +
            verdict(siteBytes <= kSiteBudgetBytes));
console.log(`first visit, the page and the worker's copy, as transferred: ${kb(firstVisit)} ` +
            `(budget ${kb(kFirstVisitBudgetBytes)}): ${verdict(firstVisit <= kFirstVisitBudgetBytes)}`);
for (const [what, { median, worst }, budget] of [["online", online, kOnlineBudgetMs],
                                                  ["offline, from the service worker", offline, kOfflineBudgetMs]]) {
  console.log(`interactive after navigation, ${what}, ${loads} loads: median ${median.toFixed(1)} ms, ` +
              `worst ${worst.toFixed(1)} ms (budget ${budget} ms): ${verdict(median <= budget)}`);
}
console.log(`offline, ${loads} pairs in turn: the page ${paired.vesk.toFixed(1)} ms, a bare page that only ` +
            `instantiates vesk.wasm ${paired.bare.toFixed(1)} ms (medians); median ratio ` +
            `${paired.ratio.toFixed(2)}, from ${paired.ratios[0].toFixed(2)} to ${paired.ratios[1].toFixed(2)} ` +
            `(budget ${kOfflineRatioBudget}): ${verdict(paired.ratio <= kOfflineRatioBudget)}`);
