// Budget of the web page: the size of vesk.wasm, and the time from navigation
// to a page that takes input (the module loaded, the form shown, SIN's field
// focused), served from localhost to headless Chromium (the system's own).
// Usage: node bench/web/page_bench.mjs [SITE_DIR] [LOADS]   (after npm ci)
import { statSync } from "node:fs";
import { join } from "node:path";
import { openSiteInChromium } from "../../tests/web/site_in_chromium.mjs";

const [siteDir = "build-web/site", loadsText = "30"] = process.argv.slice(2);
const kWasmBudgetBytes = 150 * 1024;
const kInteractiveBudgetMs = 150;

const site = await openSiteInChromium(siteDir);
const { url, context } = site;
const page = context.pages()[0] ?? (await context.newPage());
const times = [];
try {
  await page.goto(url);  // a first load, to warm the browser itself
  for (let i = 0; i < Number(loadsText); ++i) {
    await page.goto(url);
    await page.waitForSelector("html[data-ready=true]");
    // performance.now() counts from the start of this navigation.
    times.push(await page.evaluate(() => Number(document.documentElement.dataset.readyAt)));
  }
} finally {
  await site.close();
}

times.sort((a, b) => a - b);
const median = times[Math.floor(times.length / 2)];
const worst = times[times.length - 1];
const wasmBytes = statSync(join(siteDir, "vesk.wasm")).size;
const verdict = (ok) => (ok ? "within budget" : "OVER BUDGET");
console.log(`vesk.wasm: ${(wasmBytes / 1024).toFixed(1)} KB (budget ${kWasmBudgetBytes / 1024} KB): ` +
            verdict(wasmBytes <= kWasmBudgetBytes));
console.log(`interactive after navigation, ${times.length} loads: median ${median.toFixed(1)} ms, ` +
            `worst ${worst.toFixed(1)} ms (budget ${kInteractiveBudgetMs} ms): ` +
            verdict(median <= kInteractiveBudgetMs));
