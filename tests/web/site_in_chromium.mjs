// SPDX-License-Identifier: MIT
// The built page served from localhost (site_server.mjs) and opened in the
// system's headless Chromium (never a downloaded browser), for the browser
// tests and the page benchmark. VESK_CHROMIUM names the browser;
// /usr/bin/chromium by default.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";
import { serveSite } from "./site_server.mjs";

// Serves siteDir and opens a browser with a fresh profile. Returns the page's
// URL, the server (its CSP reports, setRoot), the browser context, its first
// tab with the errors thrown there and a DevTools session on it, and close().
// `args` are more Chromium switches; `blockServiceWorkers` keeps every load
// on the network; `javaScriptEnabled: false` turns scripts off; `server`, a
// server already serving the site (host_simulator.mjs), stands for siteDir.
export async function openSiteInChromium(siteDir, { locale, args = [], blockServiceWorkers = false,
                                                    javaScriptEnabled = true, server: given } = {}) {
  const server = given ?? (await serveSite(siteDir));
  const profile = mkdtempSync(join(tmpdir(), "vesk-chromium-"));
  const switches = ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                    "--disable-background-networking", "--disable-component-update", "--disable-sync",
                    ...args];
  if (locale) switches.push(`--lang=${locale}`);
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.VESK_CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    ...(locale ? { locale } : {}),
    ...(blockServiceWorkers ? { serviceWorkers: "block" } : {}),
    javaScriptEnabled,
    args: switches,
  });
  const page = context.pages()[0] ?? (await context.newPage());
  const pageErrors = [];
  page.on("pageerror", (error) => pageErrors.push(String(error)));
  const cdp = await context.newCDPSession(page);
  const close = async () => {
    await context.close();
    await server.close();
    rmSync(profile, { recursive: true, force: true });
  };
  return { url: server.url, server, context, page, pageErrors, cdp, close };
}
