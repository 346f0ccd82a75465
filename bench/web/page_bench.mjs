// SPDX-License-Identifier: MIT
// Budgets of the web page: the size of vesk.wasm and of the whole site on a
// first visit, and the time from navigation to a page that takes input (the
// module loaded, the form shown, SIN's field focused), served from localhost
// to headless Chromium (the system's own): from the network, and offline from
// the service worker after one visit.
// Usage: node bench/web/page_bench.mjs [SITE_DIR] [LOADS]   (after npm ci)
import { mkdtempSync, readdirSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { openSiteInChromium } from "../../tests/web/site_in_chromium.mjs";

const [siteDir = "build-web/site", loadsText = "30"] = process.argv.slice(2);
const loads = Number(loadsText);
const kWasmBudgetBytes = 150 * 1024;
const kSiteBudgetBytes = 250 * 1024;
const kOnlineBudgetMs = 150;
const kOfflineBudgetMs = 100;

// Median and worst time to interactive over `loads` navigations.
async function timeLoads(page, url) {
  const times = [];
  for (let i = 0; i < loads; ++i) {
    await page.goto(url);
    await page.waitForSelector("html[data-ready=true]");
    // performance.now() counts from the start of this navigation.
    times.push(await page.evaluate(() => Number(document.documentElement.dataset.readyAt)));
  }
  times.sort((a, b) => a - b);
  return { median: times[Math.floor(times.length / 2)], worst: times[times.length - 1] };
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

const files = readdirSync(siteDir).filter((name) => statSync(join(siteDir, name)).isFile());
const siteBytes = files.reduce((sum, name) => sum + statSync(join(siteDir, name)).size, 0);
// The module under its published name, vesk.<hash>.wasm.
const wasmBytes = statSync(join(siteDir, files.find((name) => /^vesk\.[0-9a-f]{8}\.wasm$/.test(name)))).size;
const online = await onlineLoads();
const offline = await offlineLoads();

const verdict = (ok) => (ok ? "within budget" : "OVER BUDGET");
const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;
console.log(`vesk.wasm: ${kb(wasmBytes)} (budget ${kb(kWasmBudgetBytes)}): ` +
            verdict(wasmBytes <= kWasmBudgetBytes));
console.log(`the whole site, ${files.length} files: ${kb(siteBytes)} (budget ${kb(kSiteBudgetBytes)}): ` +
            verdict(siteBytes <= kSiteBudgetBytes));
for (const [what, { median, worst }, budget] of [["online", online, kOnlineBudgetMs],
                                                  ["offline, from the service worker", offline, kOfflineBudgetMs]]) {
  console.log(`interactive after navigation, ${what}, ${loads} loads: median ${median.toFixed(1)} ms, ` +
              `worst ${worst.toFixed(1)} ms (budget ${budget} ms): ${verdict(median <= budget)}`);
}
