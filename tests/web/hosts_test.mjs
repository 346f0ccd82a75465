// SPDX-License-Identifier: MIT
// The page on the hosts it meets (host_simulator.mjs) and across the builds
// published there, each scenario in a browser with a profile of its own:
// a host that redirects /index.html to the folder, online then offline; two
// copies on one origin, each its own app with its own offline files; a new
// build running by the next load; a host caught half-way through an upload;
// a start that fails, said in words; a script that never comes, a wait said
// as loading; the page without JavaScript. Which build ran is read from the
// page, from its script and from its module (site_builds.mjs), never from
// file names.
// Usage: node hosts_test.mjs chromium|firefox STAGING_DIR CMAKE
//   (VESK_CHROMIUM, VESK_FIREFOX: the browsers; VESK_SCENARIOS: a pattern, to
//   run only the scenarios whose names match)
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { cpSync, mkdtempSync, readFileSync, rmSync, truncateSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { openFirefox, waitFor } from "./engines.mjs";
import { shownState } from "./page_watch.mjs";
import { simulateHost } from "./host_simulator.mjs";
import { cacheName, publishBuild } from "./site_builds.mjs";
import { openSiteInChromium } from "./site_in_chromium.mjs";

const [engineName, stagingDir, cmake] = process.argv.slice(2);
assert.ok(["chromium", "firefox"].includes(engineName) && stagingDir && cmake,
          "usage: node hosts_test.mjs chromium|firefox STAGING_DIR CMAKE");
const kServeScript = new URL("../../tools/serve_site.py", import.meta.url).pathname;
const face = JSON.parse(readFileSync(new URL("../../src/form/face.json", import.meta.url), "utf8"));

const work = mkdtempSync(join(tmpdir(), "vesk-hosts-"));
const builds = ["1", "2", "3"].map((mark) => publishBuild(cmake, stagingDir, join(work, `build${mark}`), { mark }));
const [build1, build2, build3] = builds;
// A copy of build `from` changed by `change(dir)`, as a host may hold it.
let variants = 0;
function variant(from, change) {
  const dir = join(work, `variant${++variants}`);
  cpSync(from.dir, dir, { recursive: true });
  change(dir);
  return dir;
}
const kYear = 365 * 24 * 3600;

// ---- Chromium -------------------------------------------------------------------

// The build the page runs: its script's mark and its module's mark, which must be one.
async function ranBuild(page) {
  const { build, wasmBuild } = await page.evaluate(() => ({ ...document.documentElement.dataset }));
  assert.equal(build, wasmBuild, "the script and the module of one build");
  return build;
}
async function load(page, url) {
  await page.goto(url);
  await page.waitForSelector("html[data-ready=true]");
  return ranBuild(page);
}
async function computes(page) {
  await page.fill("#text1", "30");
  await page.click("#command1");
  assert.equal(await page.textContent("#label5"), "0,5");
}
const workerReady = (page) => page.evaluate(async () => {
  await navigator.serviceWorker.ready;
  return true;
});
const cacheNames = (page) => page.evaluate(async () => (await caches.keys()).sort());
// Whether a new build's cache is kept and its worker in charge (none
// installing or waiting).
const buildTaken = (page, name) => page.evaluate(async (name) => {
  const registration = await navigator.serviceWorker.getRegistration();
  return (await caches.keys()).includes(name) && Boolean(registration.active) && !registration.installing &&
         !registration.waiting;
}, name);

// The failure notice: shown, announced (an alert), with the form gone, in the
// words for its cause.
async function saysStartFailed(page, text = face.startFailed) {
  const alert = page.getByRole("alert");
  await alert.waitFor({ state: "visible", timeout: 12000 });
  let shown;
  await waitFor(async () => (shown = await alert.textContent()) === text, `the notice's text; shown: ${shown}`);
  assert.equal(await page.isVisible("main"), false, "no form that does nothing");
  assert.equal(await page.getAttribute("html", "data-ready"), null);
}

// Runs body(site) in a Chromium with a fresh profile on the given host.
async function inChromium(host, body, options = {}) {
  const site = await openSiteInChromium(null, { locale: "pl-PL", server: host, ...options });
  try {
    await body(site);
    assert.deepEqual(site.pageErrors, []);
    assert.deepEqual(host.cspReports, [], "Content-Security-Policy violations");
  } finally {
    await site.close();
  }
}

const chromiumScenarios = {
  async "a host that redirects /index.html to the folder: three loads online, then offline"() {
    const host = await simulateHost({ copies: [{ path: "/", dir: build1.dir }], redirectIndex: true });
    await inChromium(host, async ({ page, context }) => {
      for (const address of [host.url, `${host.url}index.html`, host.url]) {
        assert.equal(await load(page, address), "1", address);
        await computes(page);
        await workerReady(page);
      }
      await context.setOffline(true);
      for (const address of [host.url, `${host.url}index.html`, `${host.url}?from=home`]) {
        assert.equal(await load(page, address), "1", `${address} offline`);
        await computes(page);
      }
    });
  },

  async "two copies on one origin: each its own app, offline files and updates"() {
    const a = "/a/vesk/";
    const b = "/b/vesk/";
    const host = await simulateHost({ copies: [{ path: a, dir: build1.dir }, { path: b, dir: build2.dir }] });
    await inChromium(host, async ({ page, context, cdp }) => {
      const appIds = [];
      for (const [path, mark] of [[a, "1"], [b, "2"]]) {
        assert.equal(await load(page, host.urlOf(path)), mark, path);
        await workerReady(page);
        const { appId } = await cdp.send("Page.getAppId");
        assert.equal(appId, host.urlOf(path), "the app's id follows the copy's path");
        appIds.push(appId);
      }
      assert.notEqual(appIds[0], appIds[1]);
      assert.deepEqual(await cacheNames(page), [cacheName(a, build1.build), cacheName(b, build2.build)]);
      await context.setOffline(true);
      for (const [path, mark] of [[a, "1"], [b, "2"]]) {
        assert.equal(await load(page, host.urlOf(path)), mark, `${path} offline`);
        await computes(page);
      }
      // A new build of one copy: a visit, the next load runs it, and the
      // other copy's offline files stay.
      await context.setOffline(false);
      host.setRoot(build3.dir, a);
      assert.equal(await load(page, host.urlOf(a)), "1", "the page runs the build it started with");
      await waitFor(() => buildTaken(page, cacheName(a, build3.build)), "the new build taken");
      await context.setOffline(true);
      assert.equal(await load(page, host.urlOf(a)), "3");
      // With no page of the old build left, the new build stands in its
      // place, and the other copy's is untouched.
      const kept = JSON.stringify([cacheName(a, build3.build), cacheName(b, build2.build)]);
      await waitFor(async () => JSON.stringify(await cacheNames(page)) === kept, "the old build's cache gone");
      assert.equal(await load(page, host.urlOf(b)), "2");
      await computes(page);
    });
  },

  async "a host that caches every file for a year: a new build runs from the next load on"() {
    const host = await simulateHost({ copies: [{ path: "/", dir: build1.dir }], maxAgeSeconds: kYear });
    await inChromium(host, async ({ page }) => {
      assert.equal(await load(page, host.url), "1");
      await workerReady(page);
      assert.equal(await load(page, host.url), "1");
      for (const next of [build2, build3]) {
        const before = await ranBuild(page);
        host.setRoot(next.dir);
        const visit = Date.now();
        assert.equal(await load(page, host.url), before, "the visit runs the build it started with");
        await waitFor(() => buildTaken(page, cacheName("/", next.build)), "the new build taken");
        // How soon a visit takes a new build is the page benchmark's to judge;
        // the figure is shown here for the record.
        console.log(`     build ${next.mark} taken ${Date.now() - visit} ms after the visit began`);
        assert.equal(await load(page, host.url), next.mark, "the next load");
        await waitFor(async () => (await cacheNames(page)).join() === cacheName("/", next.build),
                      "the old build gone with its last page");
        await computes(page);
      }
    });
    // Where no worker runs, the browser's HTTP cache alone: a reload after
    // publishing runs one build, old or new, never a mix.
    const plain = await simulateHost({ copies: [{ path: "/", dir: build1.dir }], maxAgeSeconds: kYear });
    await inChromium(plain, async ({ page }) => {
      assert.equal(await load(page, plain.url), "1");
      plain.setRoot(build2.dir);
      await page.reload();
      await page.waitForSelector("html[data-ready=true]");
      assert.match(await ranBuild(page), /^[12]$/);
      assert.match(await load(page, plain.url), /^[12]$/);
    }, { blockServiceWorkers: true });
  },

  async "a first visit during an upload: one build whole, or the failure notice"() {
    // Build 2 going up over build 1: its page, worker and script already
    // there, its module not yet.
    const newPageFirst = variant(build1, (dir) => {
      for (const file of build2.files.filter((name) => name !== build2.published("vesk.wasm"))) {
        cpSync(join(build2.dir, file), join(dir, file));
      }
    });
    const host = await simulateHost({ copies: [{ path: "/", dir: newPageFirst }] });
    await inChromium(host, async ({ page }) => {
      await page.goto(host.url);
      await saysStartFailed(page, face.fileMissing);
      assert.equal(await page.getAttribute("html", "data-wasm-build"), null, "no module ran");
    });
    // Every new file there but the page and the worker: the old build, whole.
    const newPageLast = variant(build1, (dir) => {
      for (const file of build2.files.filter((name) => !["index.html", "sw.js"].includes(name))) {
        cpSync(join(build2.dir, file), join(dir, file));
      }
    });
    const last = await simulateHost({ copies: [{ path: "/", dir: newPageLast }] });
    await inChromium(last, async ({ page }) => {
      assert.equal(await load(page, last.url), "1");
      await computes(page);
    });
  },

  async "a start that fails says so"() {
    const wasm = build1.published("vesk.wasm");
    // [what, the site, its notice, a script run first, a file never answered]
    const cases = [
      ["the module missing", variant(build1, (dir) => rmSync(join(dir, wasm))), face.fileMissing],
      ["the module cut short", variant(build1, (dir) => truncateSync(join(dir, wasm), statSync(join(dir, wasm)).size >> 1)),
       face.startFailed],
      ["the module replaced by a page", variant(build1, (dir) => writeFileSync(join(dir, wasm), "<!DOCTYPE html><p>Not found")),
       face.startFailed],
      ["the script missing", variant(build1, (dir) => rmSync(join(dir, build1.published("vesk.js")))), face.fileMissing],
      ["the texts' module missing", variant(build1, (dir) => rmSync(join(dir, build1.published("face.js")))),
       face.fileMissing],
      ["no WebAssembly", build1.dir, face.wasmUnavailable, () => delete globalThis.WebAssembly],
    ];
    const host = await simulateHost({ copies: [{ path: "/", dir: build1.dir }] });
    await inChromium(host, async ({ context }) => {
      for (const [what, dir, text, initScript, stalled] of cases) {
        host.setRoot(dir);
        const page = await context.newPage();
        if (initScript) await page.addInitScript(initScript);
        if (stalled) await page.route(stalled, () => {});  // never answered
        try {
          await page.goto(host.url, { waitUntil: "commit" });
          await saysStartFailed(page, text);
        } catch (error) {
          error.message = `${what}: ${error.message}`;
          throw error;
        } finally {
          await page.close();
        }
      }
    }, { blockServiceWorkers: true });
  },

  // A script that never arrives is a wait, not a failure: a refresh would
  // start the same download again. The page says it is loading, and no
  // notice comes, however long (the page's clock run a minute ahead).
  async "a script that never arrives: said to be loading, no notice"() {
    const host = await simulateHost({ copies: [{ path: "/", dir: build1.dir }] });
    await inChromium(host, async ({ page }) => {
      await page.clock.install();
      await page.route(/vesk\.[0-9a-f]{8}\.js$/, () => {});  // never answered
      await page.goto(host.url, { waitUntil: "commit" });
      await page.waitForFunction(shownState, { loading: true }, { timeout: 12000 });
      await page.clock.fastForward(60_000);
      const { loading, notice, ready } = await page.evaluate(shownState);
      assert.deepEqual({ loading, notice, ready }, { loading: true, notice: false, ready: false }, "a minute on");
      assert.equal(await page.isVisible("main"), true, "the form kept");
    }, { blockServiceWorkers: true });
  },

  async "WebAssembly switched off: the notice names it"() {
    const host = await simulateHost({ copies: [{ path: "/", dir: build1.dir }] });
    await inChromium(host, async ({ page }) => {
      assert.equal(await page.evaluate(() => typeof WebAssembly), "undefined", "jitless: no WebAssembly");
      await page.goto(host.url);
      await saysStartFailed(page, face.wasmUnavailable);
      assert.match(face.wasmUnavailable, /WebAssembly/);
    }, { args: ["--js-flags=--jitless"] });
  },

  // Tab 1 idle on build 1; build 2 published; tab 2 opened on a CPU 20 times
  // slower, so that the new worker is ready while tab 2 still loads build 1.
  // Each tab runs one build whole and computes; the next load runs build 2.
  async "two tabs across a published update, on a slow CPU"() {
    const host = await simulateHost({ copies: [{ path: "/", dir: build1.dir }] });
    await inChromium(host, async ({ page, context }) => {
      assert.equal(await load(page, host.url), "1");
      await workerReady(page);
      host.setRoot(build2.dir);
      const second = await context.newPage();
      const cdp = await context.newCDPSession(second);
      await cdp.send("Emulation.setCPUThrottlingRate", { rate: 20 });
      const errors = [];
      second.on("pageerror", (error) => errors.push(String(error)));
      await second.goto(host.url, { waitUntil: "commit" });
      await second.waitForSelector("html[data-ready=true]", { timeout: 60_000 });
      await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
      assert.equal(await second.isVisible("#start-failed"), false, "no failure notice in tab 2");
      assert.equal(await ranBuild(second), "1", "tab 2 runs the build it started with");
      await computes(second);
      await computes(page);
      assert.deepEqual(errors, []);
      await waitFor(() => buildTaken(page, cacheName("/", build2.build)), "the new build taken");
      const third = await context.newPage();
      assert.equal(await load(third, host.url), "2", "the next load");
      await computes(third);
      await Promise.all([second.close(), third.close()]);
    });
  },

  // tools/serve_site.py sends frame-ancestors 'none': a page of another origin
  // cannot frame the calculator (and a click on a decoy cannot press the
  // compute button). The same frame of the tests' own server, which sends no
  // such rule, shows the page: the check can tell.
  async "serve_site.py: no frame from another origin"() {
    const script = spawn("python3", [kServeScript, "--port", "0", build1.dir], { stdio: ["ignore", "pipe", "ignore"] });
    try {
      const address = await new Promise((resolve, reject) => {
        script.stdout.setEncoding("utf8");
        script.stdout.once("data", (line) => resolve(line.match(/http:\/\/[\d.:]+\//)?.[0]));
        script.once("exit", (code) => reject(new Error(`serve_site.py ended: ${code}`)));
      });
      const host = await simulateHost({ copies: [{ path: "/", dir: build1.dir }] });
      await inChromium(host, async ({ page }) => {
        const framed = async (src) => {
          await page.setContent(`<iframe src="${src}" width="600" height="400"></iframe>`);
          const frame = await (await page.waitForSelector("iframe")).contentFrame();
          await frame.waitForLoadState("load").catch(() => {});
          return frame.waitForSelector("html[data-ready=true]", { timeout: 5000 }).then(() => true, () => false);
        };
        assert.equal(await framed(host.url), true, "framed from the tests' server");
        assert.equal(await framed(address), false, "framed from serve_site.py");
      }, { blockServiceWorkers: true });
    } finally {
      script.kill();
    }
  },

  async "without JavaScript, the page says it needs it"() {
    const host = await simulateHost({ copies: [{ path: "/", dir: build1.dir }] });
    await inChromium(host, async ({ page }) => {
      await page.goto(host.url);
      assert.equal((await page.textContent("noscript p")).trim(), face.needsJavaScript);
      assert.equal(await page.isVisible("noscript p"), true);
      assert.equal(await page.isVisible("main"), false, "no form that does nothing");
    }, { javaScriptEnabled: false });
  },
};

// ---- Firefox --------------------------------------------------------------------

const firefoxScenarios = {
  async "a host that redirects /index.html to the folder: three loads online, then offline"() {
    const host = await simulateHost({ copies: [{ path: "/", dir: build1.dir }], redirectIndex: true });
    const engine = await openFirefox({ language: "pl-PL", executable: process.env.VESK_FIREFOX });
    const ran = () => engine.evaluate(() => {
      const { build, wasmBuild } = document.documentElement.dataset;
      return build === wasmBuild ? build : `script ${build}, module ${wasmBuild}`;
    });
    const computesHere = async () => {
      await engine.fill("#text1", "30");
      await engine.click("#command1");
      await waitFor(async () => (await engine.evaluate(() => document.getElementById("label5").textContent)) === "0,5",
                    "0,5 under WYNIK");
    };
    try {
      for (const address of [host.url, `${host.url}index.html`, host.url]) {
        await engine.goto(address);
        assert.equal(await ran(), "1", address);
        await computesHere();
        await engine.evaluate(async () => {
          await navigator.serviceWorker.ready;
        });
      }
      host.setDown(true);  // a stopped server: Firefox has no offline switch here
      for (const address of [host.url, `${host.url}index.html`, `${host.url}?from=home`]) {
        await engine.goto(address);
        assert.equal(await ran(), "1", `${address} with the server down`);
        await computesHere();
      }
      assert.deepEqual(await engine.pageErrors(), []);
      assert.deepEqual(host.cspReports, [], "Content-Security-Policy violations");
    } finally {
      await engine.close();
      await host.close();
    }
  },

  async "a start that fails says so"() {
    const wasm = build1.published("vesk.wasm");
    const cases = [
      ["the module missing", variant(build1, (dir) => rmSync(join(dir, wasm))), face.fileMissing],
      ["the module cut short", variant(build1, (dir) => truncateSync(join(dir, wasm), statSync(join(dir, wasm)).size >> 1)),
       face.startFailed],
      ["the script missing", variant(build1, (dir) => rmSync(join(dir, build1.published("vesk.js")))), face.fileMissing],
    ];
    const host = await simulateHost({ copies: [{ path: "/", dir: build1.dir }] });
    try {
      await seesNotices(host, cases);
      // WebAssembly switched off, as hardened settings do.
      await seesNotices(host, [["WebAssembly switched off", build1.dir, face.wasmUnavailable]],
                        { "javascript.options.wasm": false });
    } finally {
      await host.close();
    }
  },
};

// Each case's site served in turn to one Firefox: its notice shown, announced,
// with the form gone.
async function seesNotices(host, cases, prefs = {}) {
  const engine = await openFirefox({ language: "pl-PL", executable: process.env.VESK_FIREFOX, prefs });
  try {
    for (const [what, dir, expected] of cases) {
      host.setRoot(dir);
      await engine.goto(host.url, { ready: false });
      await waitFor(() => engine.evaluate(() => {
        const notice = document.getElementById("start-failed");
        return !notice.hidden && notice.getAttribute("role") === "alert" &&
               getComputedStyle(document.querySelector("main")).display === "none" && notice.textContent;
      }).then((text) => text === expected), `${what}: the notice`, 12000);
    }
  } finally {
    await engine.close();
  }
}

let failed = 0;
const chosen = process.env.VESK_SCENARIOS ? new RegExp(process.env.VESK_SCENARIOS) : null;
const scenarios = Object.entries(engineName === "chromium" ? chromiumScenarios : firefoxScenarios)
  .filter(([name]) => !chosen || chosen.test(name));
try {
  for (const [name, body] of scenarios) {
    try {
      await body();
      console.log(`ok   ${name}`);
    } catch (error) {
      ++failed;
      console.log(`FAIL ${name}\n${error.stack}`);
    }
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
console.log(`${scenarios.length - failed} of ${scenarios.length} scenarios passed`);
process.exit(failed === 0 ? 0 : 1);
