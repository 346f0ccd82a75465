// Budget of the web page: the size of vesk.wasm, and the time from navigation
// to a page that takes input (the module loaded, the form shown, SIN's field
// focused), served from localhost to headless Chromium (the system's own).
// Usage: node bench/web/page_bench.mjs [SITE_DIR] [LOADS]   (after npm ci)
import { mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";
import { chromium } from "playwright-core";

const [siteDir = "build-web/site", loadsText = "30"] = process.argv.slice(2);
const kWasmBudgetBytes = 150 * 1024;
const kInteractiveBudgetMs = 150;

const kTypes = { ".html": "text/html", ".css": "text/css", ".js": "text/javascript",
                 ".wasm": "application/wasm", ".svg": "image/svg+xml" };
const server = createServer((request, response) => {
  const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname));
  const file = join(siteDir, path === "/" ? "index.html" : path);
  try {
    const body = readFileSync(file);
    response.writeHead(200, { "content-type": kTypes[extname(file)] ?? "application/octet-stream",
                              "cache-control": "no-store" });
    response.end(body);
  } catch {
    response.writeHead(404).end();
  }
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const url = `http://127.0.0.1:${server.address().port}/`;

const profile = mkdtempSync(join(tmpdir(), "vesk-chromium-"));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: process.env.VESK_CHROMIUM ?? "/usr/bin/chromium",
  headless: true,
  args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync"],
});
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
  await context.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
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
