// SPDX-License-Identifier: MIT
// The page as an installed web app, in headless Chromium: its manifest and
// icons, offline use after one visit and again after the browser evicted its
// files, a new build taking over on the next online visit without ever mixing
// two builds, and the page online where no service worker can run.
// Usage: node offline_test.mjs STAGING_DIR CMAKE   (VESK_CHROMIUM: the browser)
import assert from "node:assert/strict";
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { waitFor } from "./engines.mjs";
import { cacheName, publishBuild } from "./site_builds.mjs";
import { openSiteInChromium } from "./site_in_chromium.mjs";

const [stagingDir, cmake] = process.argv.slice(2);
assert.ok(stagingDir && cmake, "usage: node offline_test.mjs STAGING_DIR CMAKE");
const face = JSON.parse(readFileSync(new URL("../../src/form/face.json", import.meta.url), "utf8"));

// Three builds of the site, published from the build's staging folder: the
// one under test; a second one whose script and module differ; and the
// second caught half-published, its page, worker and script out but not yet
// its module, beside the whole first build.
const work = mkdtempSync(join(tmpdir(), "vesk-offline-"));
const build1 = publishBuild(cmake, stagingDir, join(work, "build1"), { mark: "1" });
const build2 = publishBuild(cmake, stagingDir, join(work, "build2"), { mark: "2" });
const halfway = join(work, "halfway");
const nothing = join(work, "nothing");
mkdirSync(nothing);
cpSync(build1.dir, halfway, { recursive: true });
for (const file of build2.files.filter((file) => file !== build2.published("vesk.wasm"))) {
  cpSync(join(build2.dir, file), join(halfway, file));
}
assert.notEqual(build1.build, build2.build);

const site = await openSiteInChromium(build1.dir, { locale: "pl-PL" });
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
// The build that ran, by its script and by its module, which must agree.
async function build() {
  const { build: script, wasmBuild: module } = await page.evaluate(() => ({ ...document.documentElement.dataset }));
  assert.equal(script, module, "the script and the module of one build");
  return script;
}
const cacheNames = () => page.evaluate(() => caches.keys());
async function setNetwork(online, root) {
  await context.setOffline(!online);
  server.setRoot(online ? root.dir ?? root : nothing);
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

// Whether the worker in charge is the newest: none installing or waiting.
const updateTaken = () =>
  page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return Boolean(registration.active && !registration.installing && !registration.waiting);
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
  // With no id of its own, the app's id is its start URL: each copy of the
  // site, at its own path, is an app of its own.
  assert.equal(manifest.id, undefined);
  assert.equal((await cdp.send("Page.getAppId")).appId, url);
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
  assert.deepEqual(await cacheNames(), [cacheName("/", build1.build)]);
  await setNetwork(false);
  await open();
  await computes();
});

// The browser evicts the site's cache while its worker stays: one online
// load takes every file of the build back, and the page starts offline again.
scenario("an evicted cache refilled by one online load", async () => {
  await setNetwork(true, build1);
  await open();
  const name = cacheName("/", build1.build);
  await page.evaluate(async () => Promise.all((await caches.keys()).map((key) => caches.delete(key))));
  assert.deepEqual(await cacheNames(), [], "evicted");
  assert.equal(await page.evaluate(async () => Boolean((await navigator.serviceWorker.getRegistration())?.active)),
               true, "the worker stays");
  // Every file the worker keeps: all the site's but its own and the gzipped copies.
  const files = build1.files.filter((file) => file !== "sw.js" && !file.endsWith(".gz"));
  await open();
  await waitFor(async () => (await page.evaluate(async (name) =>
    (await caches.has(name)) && (await (await caches.open(name)).keys()).length, name)) === files.length,
                `the ${files.length} files back in the cache`);
  await setNetwork(false);
  await open();
  assert.equal(await build(), "1");
  await computes();
});

scenario("a half-published build is never taken", async () => {
  await setNetwork(true, halfway);
  await open();
  assert.equal(await build(), "1");
  assert.match(await updateSettled(), /^(redundant|none)$/);
  assert.deepEqual(await cacheNames(), [cacheName("/", build1.build)], "the first build stays whole");
  await setNetwork(false);
  await open();
  assert.equal(await build(), "1");
  await computes();
});

scenario("a new build replaces the old one on the next online visit", async () => {
  await setNetwork(true, build2);
  await open();
  assert.equal(await build(), "1", "the page runs the build it started with");
  await waitFor(async () => (await cacheNames()).includes(cacheName("/", build2.build)) && (await updateTaken()),
                "the new build's worker in charge");
  assert.ok((await cacheNames()).includes(cacheName("/", build1.build)), "the open page's build kept");
  for (const online of [true, false]) {
    await setNetwork(online, build2);
    await open();
    assert.equal(await build(), "2", online ? "online" : "offline");
    // No page of the old build is left: its files go.
    const wanted = JSON.stringify([cacheName("/", build2.build)]);
    await waitFor(async () => JSON.stringify(await cacheNames()) === wanted, "the new build's cache alone");
    const wasm = build2.published("vesk.wasm");
    const cachedWasm = await page.evaluate(async (name) =>
      (await (await caches.match(name)).arrayBuffer()).byteLength, wasm);
    assert.equal(cachedWasm, readFileSync(join(build2.dir, wasm)).length);
    await computes();
  }
});

let failed = 0;
try {
  for (const { name, body } of scenarios) {
    // Each scenario answers for the errors thrown while it ran, and only those.
    pageErrors.length = 0;
    try {
      await body();
      assert.deepEqual(pageErrors, [], "errors thrown in the page");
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
const plain = await openSiteInChromium(build1.dir, {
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
