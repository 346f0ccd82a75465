// SPDX-License-Identifier: MIT
// The page as an installed web app, in headless Chromium: its manifest and
// icons, offline use after one visit, a new build taking over on the next
// online visit without ever mixing two builds, and the page online where no
// service worker can run.
// Usage: node offline_test.mjs SITE_DIR CMAKE   (VESK_CHROMIUM: the browser)
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { appendFileSync, cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { waitFor } from "./engines.mjs";
import { openSiteInChromium } from "./site_in_chromium.mjs";

const [siteDir, cmake] = process.argv.slice(2);
assert.ok(siteDir && cmake, "usage: node offline_test.mjs SITE_DIR CMAKE");
const webSources = fileURLToPath(new URL("../../src/web/", import.meta.url));
const face = JSON.parse(readFileSync(new URL("../../src/form/face.json", import.meta.url), "utf8"));

// Three builds of the site: the one under test; a second one whose script
// and module differ; and the second caught half-published, its worker and
// script out but the first build's module still in place.
const work = mkdtempSync(join(tmpdir(), "vesk-offline-"));
const build1 = join(work, "build1");
const build2 = join(work, "build2");
const halfway = join(work, "halfway");
const nothing = join(work, "nothing");
mkdirSync(nothing);
cpSync(siteDir, build1, { recursive: true });
cpSync(siteDir, build2, { recursive: true });
appendFileSync(join(build2, "vesk.js"), '\ndocument.documentElement.dataset.build = "2";\n');
// A custom section ("vesk-test", "2") at the end of the module.
const name = Buffer.from("vesk-test");
appendFileSync(join(build2, "vesk.wasm"), Buffer.from([0, name.length + 2, name.length, ...name, 0x32]));
execFileSync(cmake, [`-DSITE_DIR=${build2}`, `-DTEMPLATE=${join(webSources, "sw.js.in")}`,
                     "-P", join(webSources, "make-service-worker.cmake")]);
cpSync(build2, halfway, { recursive: true });
cpSync(join(build1, "vesk.wasm"), join(halfway, "vesk.wasm"));
const cacheName = (dir) => readFileSync(join(dir, "sw.js"), "utf8").match(/kCacheName = "([^"]+)"/)[1];
assert.notEqual(cacheName(build1), cacheName(build2));

const site = await openSiteInChromium(build1, { locale: "pl-PL" });
const { url, server, context, page, pageErrors, cdp } = site;

async function open() {
  await page.goto(url);
  await page.waitForSelector("html[data-ready=true]");
}
async function computes() {
  await page.fill("#text1", "30");
  await page.click("#command1");
  assert.equal(await page.textContent("#label5"), "0,5");
}
const build = () => page.evaluate(() => document.documentElement.dataset.build ?? "1");
const cacheNames = () => page.evaluate(() => caches.keys());
async function setNetwork(online, root) {
  await context.setOffline(!online);
  server.setRoot(online ? root : nothing);
}
// Checks for a new worker and waits until it has been installed or thrown
// away; returns its last state (or "none" where nothing new was found).
const updateSettled = () =>
  page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    await registration.update().catch(() => {});
    const worker = registration.installing;
    if (!worker) return registration.waiting ? "installed" : "none";
    const settled = new Promise((resolve) => {
      const check = () => ["installed", "activated", "redundant"].includes(worker.state) && resolve(worker.state);
      worker.addEventListener("statechange", check);
      check();
    });
    const limit = new Promise((resolve) => setTimeout(() => resolve(`still ${worker.state}`), 20000));
    return Promise.race([settled, limit]);
  });

const scenarios = [];
const scenario = (name, body) => scenarios.push({ name, body });

scenario("installable, with its manifest and icons", async () => {
  await open();
  const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
  assert.deepEqual(installabilityErrors, []);
  const manifest = await page.evaluate(async () => (await fetch("manifest.webmanifest")).json());
  assert.equal(manifest.name, face.caption);
  assert.equal(manifest.short_name, "Vesk");
  assert.deepEqual([manifest.start_url, manifest.scope], ["./", "./"], "relative: any path serves");
  assert.deepEqual([manifest.display, manifest.lang], ["standalone", "pl"]);
  assert.ok(manifest.theme_color && manifest.background_color);
  const pngs = manifest.icons.filter((icon) => icon.type === "image/png");
  assert.deepEqual(pngs.map((icon) => `${icon.sizes} ${icon.purpose ?? "any"}`).sort(),
                   ["192x192 any", "512x512 any", "512x512 maskable"]);
  for (const icon of pngs) {
    const size = await page.evaluate(async (src) => {
      const image = new Image();
      image.src = src;
      await image.decode();
      return `${image.naturalWidth}x${image.naturalHeight}`;
    }, icon.src);
    assert.equal(size, icon.sizes, icon.src);
  }
});

scenario("offline after one visit", async () => {
  await open();
  await page.evaluate(() => navigator.serviceWorker.ready);
  assert.deepEqual(await cacheNames(), [cacheName(build1)]);
  await setNetwork(false);
  await open();
  await computes();
});

scenario("a half-published build is never taken", async () => {
  await setNetwork(true, halfway);
  await open();
  assert.equal(await build(), "1");
  assert.match(await updateSettled(), /^(redundant|none)$/);
  assert.deepEqual(await cacheNames(), [cacheName(build1)], "the first build stays whole");
  await setNetwork(false);
  await open();
  assert.equal(await build(), "1");
  await computes();
});

scenario("a new build replaces the old one on the next online visit", async () => {
  await setNetwork(true, build2);
  await open();
  assert.equal(await build(), "1", "the page runs the build it started with");
  const wanted = JSON.stringify([cacheName(build2)]);
  await waitFor(async () => JSON.stringify(await cacheNames()) === wanted, "the new build's cache alone");
  for (const online of [true, false]) {
    await setNetwork(online, build2);
    await open();
    assert.equal(await build(), "2", online ? "online" : "offline");
    const cachedWasm = await page.evaluate(async () =>
      (await (await caches.match("vesk.wasm")).arrayBuffer()).byteLength);
    assert.equal(cachedWasm, readFileSync(join(build2, "vesk.wasm")).length);
    await computes();
  }
});

let failed = 0;
try {
  for (const { name, body } of scenarios) {
    try {
      await body();
      assert.deepEqual(pageErrors, []);
      console.log(`ok   ${name}`);
    } catch (error) {
      ++failed;
      console.log(`FAIL ${name}\n${error.stack}`);
    }
  }
} finally {
  await site.close();
}

// Where no service worker can run, the page works online as before: a plain
// HTTP host other than localhost, and a browser whose storage is blocked.
const plain = await openSiteInChromium(build1, {
  locale: "pl-PL", args: ["--host-resolver-rules=MAP vesk.test 127.0.0.1"] });
try {
  const insecure = plain.url.replace("127.0.0.1", "vesk.test");
  for (const [what, address, hideWorkers] of [["plain HTTP", insecure, false],
                                               ["storage blocked", plain.url, true]]) {
    const probe = await plain.context.newPage();
    const errors = [];
    probe.on("pageerror", (error) => errors.push(String(error)));
    if (hideWorkers) {
      await probe.addInitScript(() => Object.defineProperty(Navigator.prototype, "serviceWorker", {
        get() { throw new DOMException("The storage is blocked", "SecurityError"); } }));
    }
    try {
      await probe.goto(address);
      await probe.waitForSelector("html[data-ready=true]", { timeout: 10000 });
      if (!hideWorkers) assert.equal(await probe.evaluate(() => isSecureContext), false);
      await probe.fill("#text1", "30");
      await probe.click("#command1");
      await probe.focus("#command1");
      await probe.keyboard.press("Control+c");  // no clipboard here: nothing may break
      assert.equal(await probe.textContent("#label5"), "0,5");
      assert.deepEqual(errors, []);
      console.log(`ok   without a service worker: ${what}`);
    } catch (error) {
      ++failed;
      console.log(`FAIL without a service worker: ${what}\n${error.stack}`);
    }
    await probe.close();
  }
  assert.deepEqual([...server.cspReports, ...plain.server.cspReports], [], "Content-Security-Policy violations");
} catch (error) {
  ++failed;
  console.log(`FAIL ${error.stack}`);
} finally {
  await plain.close();
  rmSync(work, { recursive: true, force: true });
}
const total = scenarios.length + 2;
console.log(`${total - failed} of ${total} scenarios passed`);
process.exit(failed === 0 ? 0 : 1);
