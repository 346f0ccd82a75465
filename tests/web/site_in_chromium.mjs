// The built page served from localhost and opened in the system's headless
// Chromium (never a downloaded browser), for the browser tests and the page
// benchmark. VESK_CHROMIUM names the browser; /usr/bin/chromium by default.
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";
import { chromium } from "playwright-core";

const kTypes = { ".html": "text/html", ".css": "text/css", ".js": "text/javascript",
                 ".wasm": "application/wasm", ".svg": "image/svg+xml" };

// Serves siteDir on a free loopback port, uncached, and opens a browser with a
// fresh profile. Returns the page's URL, the browser context and close().
export async function openSiteInChromium(siteDir, { locale } = {}) {
  const server = createServer((request, response) => {
    // normalize() keeps the path under "/", so join() stays inside siteDir.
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
  const args = ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync"];
  if (locale) args.push(`--lang=${locale}`);
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.VESK_CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    ...(locale ? { locale } : {}),
    args,
  });
  const close = async () => {
    await context.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  };
  return { url, context, close };
}
