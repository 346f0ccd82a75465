// SPDX-License-Identifier: MIT
// The page opened in Debian's Firefox ESR (puppeteer-core over WebDriver BiDi)
// or WebKitGTK's MiniBrowser (WebKitWebDriver, plain W3C WebDriver over HTTP),
// behind one small interface, so that a scenario is written once for both:
//   goto(url, { ready })  load a page and wait until it takes input (ready: false,
//                        only until it is asked for)
//   untilReady()         wait until the page takes input (after goto(url, { ready: false }))
//   reload()             the browser's reload, and wait until the new page takes input
//   back()               the browser's Back, and wait until the page takes input
//   focusWindow()        give the browser's window the X keyboard focus (real keys
//                        through xdotool then reach the page); needs a display
//   evaluate(fn, ...args) run fn in the page and return its (awaited) value
//   click(selector)       click an element as a user would
//   clickAt(selector)     click the middle of an element's box, whatever is hit there
//   fill(selector, text)  replace a field's text as a user would
//   press(key)            "Enter", "Space", "ArrowUp" or "ArrowDown" on the focused element
//   keysActivate          whether those keys press a focused button here
//   setViewport(w, h)     the page's viewport in CSS pixels
//   languages             navigator.languages of the browser
//   pageErrors()          the page's uncaught exceptions so far, as the engine shows them
//   close()               end the browser; kill() at once, for a last-moment exit
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";

const kWaitMs = 20_000;

// Polls condition() until it gives a truthy value, for at most limitMs.
export async function waitFor(condition, what, limitMs = kWaitMs) {
  const deadline = Date.now() + limitMs;
  let last;
  for (;;) {
    try {
      last = await condition();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    if (Date.now() > deadline) throw new Error(`waited ${limitMs} ms for ${what}; last: ${last}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

async function waitUntilReady(engine) {
  await waitFor(() => engine.evaluate(() => document.documentElement.dataset.ready === "true"),
                "html[data-ready=true]");
}

// Real keys on the X display the tests run on (DISPLAY), as a keyboard gives
// them: xdotool, with the keyboard layout set for the while.
export function xdotool(...args) {
  execFileSync("xdotool", args, { timeout: 20_000 });
}
export async function withKeyboardLayout(layout, body) {
  const before = execFileSync("setxkbmap", ["-query"], { encoding: "utf8" }).match(/^layout:\s*(\S+)/m)?.[1] ?? "us";
  execFileSync("setxkbmap", [layout]);
  try {
    return await body();
  } finally {
    execFileSync("setxkbmap", [before]);
  }
}
// The visible top-level X window of a process, or of a class of windows.
function xWindow(how, value) {
  const found = execFileSync("xdotool", ["search", "--onlyvisible", how, String(value)], { encoding: "utf8" })
    .trim().split("\n").filter(Boolean);
  if (found.length === 0) throw new Error(`no visible window of ${how} ${value}`);
  return found.at(-1);
}

// ---- Firefox ------------------------------------------------------------------

// `prefs`: more of Firefox's preferences, as about:config names them.
// `headless: false` opens a window on the display (DISPLAY), for real keys.
export async function openFirefox({ language, executable = "/usr/bin/firefox-esr", prefs = {}, headless = true }) {
  const { default: puppeteer } = await import("puppeteer-core");
  // Named with --profile, the folder is this process's to remove, and
  // puppeteer still writes its automation preferences into it.
  const profile = mkdtempSync(join(tmpdir(), "vesk-firefox-"));
  let browser;
  try {
    browser = await puppeteer.launch({
      browser: "firefox",
      protocol: "webDriverBiDi",
      executablePath: executable,
      headless,
      args: ["--profile", profile],
      // What navigator.languages and Intl's default locale follow.
      extraPrefsFirefox: { "intl.accept_languages": `${language}, ${language.slice(0, 2)}`, ...prefs },
      // This process ends the browser itself, by its PID, on every way out.
      handleSIGINT: false,
      handleSIGTERM: false,
      handleSIGHUP: false,
    });
  } catch (error) {
    rmSync(profile, { recursive: true, force: true });
    throw error;
  }
  const pid = browser.process()?.pid;
  const page = (await browser.pages())[0] ?? (await browser.newPage());
  const errors = [];
  page.on("pageerror", (error) => errors.push(String(error)));
  const engine = {
    name: "firefox",
    framed: false,
    // Driven this way, Firefox's page never has the focus (document.hasFocus()
    // stays false, headless or not): Enter and Space reach a focused button as
    // trusted key events, but their default action, pressing it, never runs.
    keysActivate: false,
    // `ready: false` for a page that is not expected to start, or not yet:
    // only until its document is parsed (its load may be held back). The
    // page itself is sent there: once a page has come back from Firefox's
    // back/forward cache, puppeteer's own navigation waits for an event that
    // never comes.
    async goto(url, { ready = true } = {}) {
      await page.evaluate((url) => {
        window.veskLeft = true;
        location.assign(url);
      }, url).catch(() => {});  // the page may be gone before the answer
      await waitFor(() => page.evaluate((ready) => !window.veskLeft &&
                                                   (ready ? document.documentElement.dataset.ready === "true"
                                                          : document.readyState !== "loading"), ready),
                    ready ? `${url} ready` : `${url} parsed`);
    },
    // A plain reload, as the browser's button does.
    async reload() {
      await page.evaluate(() => (window.veskBeforeReload = true));
      await page.reload();
      await waitFor(() => page.evaluate(() => !window.veskBeforeReload && document.documentElement.dataset.ready === "true"),
                    "the reloaded page ready");
    },
    untilReady: () => waitUntilReady(engine),
    // Driven over BiDi, Firefox's goBack() waits for an event it never
    // sees: the page's own Back, then its page once ready.
    async back() {
      await page.evaluate(() => history.back());
      await waitFor(() => page.evaluate(() => location.protocol.startsWith("http") &&
                                              document.documentElement.dataset.ready === "true"),
                    "the page Back ready");
    },
    // The window takes the keyboard only from a real click: on the page's
    // heading, which is no control.
    async focusWindow() {
      xdotool("windowfocus", "--sync", xWindow("--pid", pid));
      const { x, y } = await page.$eval("h1", (heading) => {
        const box = heading.getBoundingClientRect();
        return { x: Math.round(window.mozInnerScreenX + box.left + 4), y: Math.round(window.mozInnerScreenY + box.top + box.height / 2) };
      });
      xdotool("mousemove", "--sync", String(x), String(y));
      xdotool("click", "1");
      await waitFor(() => page.evaluate(() => document.hasFocus()), "the window to have the focus");
    },
    evaluate: (fn, ...args) => page.evaluate(fn, ...args),
    click: (selector) => page.click(selector),
    async clickAt(selector) {
      const { x, y } = await page.$eval(selector, (element) => {
        const box = element.getBoundingClientRect();
        return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
      });
      await page.mouse.click(x, y);
    },
    fill: (selector, text) => page.locator(selector).fill(text),
    press: (key) => page.keyboard.press(key === "Space" ? " " : key),
    setViewport: (width, height) => page.setViewport({ width, height }),
    pageErrors: async () => errors,
    async close() {
      await Promise.race([browser.close().catch(() => {}),
                          new Promise((resolve) => setTimeout(resolve, 10_000))]);
      killTree(pid);
      rmSync(profile, { recursive: true, force: true });
    },
    // For a last-moment exit: no waiting.
    kill() {
      killTree(pid);
      try {
        rmSync(profile, { recursive: true, force: true });
      } catch {
        // a file the dying browser was still writing: the next try gets it
      }
    },
  };
  try {
    engine.languages = await page.evaluate(() => [...navigator.languages]);
  } catch (error) {
    engine.kill();
    throw error;
  }
  return engine;
}

// ---- WebKit -------------------------------------------------------------------

// MiniBrowser comes with the WebKitGTK library, in a folder of its flavour:
// webkit2gtk-4.1 (GTK 3, what the driver package brings on Debian 12 and 13)
// or webkitgtk-6.0 (GTK 4). VESK_MINIBROWSER overrides the search.
export function findMiniBrowser() {
  if (process.env.VESK_MINIBROWSER) return process.env.VESK_MINIBROWSER;
  const found = [];
  for (const lib of ["/usr/lib", "/usr/libexec"]) {
    let triplets;
    try {
      triplets = ["", ...readdirSync(lib)];
    } catch {
      continue;
    }
    for (const triplet of triplets) {
      for (const flavour of ["webkit2gtk-4.1", "webkitgtk-6.0", "webkit2gtk-4.0"]) {
        const candidate = join(lib, triplet, flavour, "MiniBrowser");
        if (existsSync(candidate)) found.push({ candidate, rank: flavour });
      }
    }
  }
  if (found.length === 0) throw new Error("MiniBrowser not found (Debian: libwebkit2gtk-4.1-0 or libwebkitgtk-6.0-4)");
  const order = ["webkit2gtk-4.1", "webkitgtk-6.0", "webkit2gtk-4.0"];
  found.sort((a, b) => order.indexOf(a.rank) - order.indexOf(b.rank));
  return found[0].candidate;
}

async function freePort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

// Ends a process group that this process started, by its id: the browser
// (puppeteer starts Firefox as a group leader) or the driver with the browser
// it started and the browser's helpers.
function killTree(pid, signal = "SIGKILL") {
  if (!pid) return;
  try {
    process.kill(-pid, signal);
  } catch {
    // already gone
  }
}

const kElement = "element-6066-11e4-a52e-4f735466cecf";
const kKeys = { Enter: "\uE007", Space: "\uE00D", ArrowUp: "\uE013", ArrowDown: "\uE015" };

// A W3C WebDriver client with just the commands the scenarios need.
class WebDriver {
  constructor(base) {
    this.base = base;
  }
  async command(method, path, body) {
    const response = await fetch(`${this.base}${path}`, {
      method,
      headers: { "content-type": "application/json; charset=utf-8" },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(60_000),
    });
    const { value } = await response.json();
    if (!response.ok || value?.error) {
      throw new Error(`WebDriver ${method} ${path}: ${value?.error}: ${value?.message}`);
    }
    return value;
  }
  async newSession(capabilities) {
    const { sessionId, capabilities: granted } =
      await this.command("POST", "/session", { capabilities: { alwaysMatch: capabilities } });
    this.session = `/session/${sessionId}`;
    return granted;
  }
  deleteSession() {
    return this.command("DELETE", this.session);
  }
  navigate(url) {
    return this.command("POST", `${this.session}/url`, { url });
  }
  // The script is a function body; arguments come as `arguments`.
  executeScript(script, args = []) {
    return this.command("POST", `${this.session}/execute/sync`, { script, args });
  }
  // The script calls arguments[arguments.length - 1] with its result.
  executeAsyncScript(script, args = []) {
    return this.command("POST", `${this.session}/execute/async`, { script, args });
  }
  async findElement(selector) {
    const found = await this.command("POST", `${this.session}/element`, { using: "css selector", value: selector });
    return found[kElement];
  }
  clickElement(element) {
    return this.command("POST", `${this.session}/element/${element}/click`, {});
  }
  clearElement(element) {
    return this.command("POST", `${this.session}/element/${element}/clear`, {});
  }
  sendKeysToElement(element, text) {
    return this.command("POST", `${this.session}/element/${element}/value`, { text });
  }
  setWindowRect(rect) {
    return this.command("POST", `${this.session}/window/rect`, rect);
  }
  getWindowRect() {
    return this.command("GET", `${this.session}/window/rect`);
  }
  performActions(actions) {
    return this.command("POST", `${this.session}/actions`, { actions });
  }
  releaseActions() {
    return this.command("DELETE", `${this.session}/actions`);
  }
  // null: back to the top-level page.
  switchToFrame(element) {
    return this.command("POST", `${this.session}/frame`, { id: element === null ? null : { [kElement]: element } });
  }
}

// The language comes from the environment: WebKitGTK takes its preferred
// languages from GLib (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG), and the
// driver passes its environment on to the browser.
export async function openWebKit({ language, driverExecutable = "WebKitWebDriver", browser = findMiniBrowser() }) {
  const port = await freePort();
  const locale = { pl: "pl_PL.UTF-8", en: "en_US.UTF-8" }[language.slice(0, 2)] ?? "C.UTF-8";
  const output = [];
  // A process group of its own, so that the browser and its helpers end with it.
  const driver = spawn(driverExecutable, [`--port=${port}`], {
    detached: true,
    stdio: ["ignore", "pipe", "pipe"],
    env: { ...process.env, LANGUAGE: language.replace("-", "_"), LANG: locale, LC_ALL: locale },
  });
  const exited = new Promise((resolve) => driver.once("exit", (code, signal) => resolve(`${code ?? signal}`)));
  driver.once("error", (error) => output.push(String(error)));
  for (const stream of [driver.stdout, driver.stderr]) {
    stream.setEncoding("utf8");
    stream.on("data", (chunk) => output.push(chunk));
  }
  const kill = () => killTree(driver.pid);
  const webDriver = new WebDriver(`http://127.0.0.1:${port}`);
  try {
    await Promise.race([
      waitFor(() => webDriver.command("GET", "/status").then((status) => status.ready !== false),
              "WebKitWebDriver to listen"),
      exited.then((how) => { throw new Error(`WebKitWebDriver ended (${how}): ${output.join("")}`); }),
    ]);
    await webDriver.newSession({
      browserName: "MiniBrowser",
      // This MiniBrowser has no headless mode: it needs a display (Xvfb).
      "webkitgtk:browserOptions": { binary: browser, args: ["--automation"] },
    });
  } catch (error) {
    kill();
    throw error;
  }

  const run = (fn, args) => webDriver.executeScript(`return (${fn}).apply(null, arguments);`, args);
  // WebDriver shows no console: the page's uncaught exceptions are caught by
  // listeners put in once it is ready, and gathered before it is left.
  const errors = [];
  const gatherErrors = async () => {
    const caught = await run(() => window.veskCaughtErrors?.splice(0) ?? [], []).catch(() => []);
    errors.push(...caught);
  };
  const listenForErrors = () =>
    run(() => {
      if (window.veskCaughtErrors) return;
      window.veskCaughtErrors = [];
      addEventListener("error", (event) => window.veskCaughtErrors.push(String(event.error ?? event.message)));
      addEventListener("unhandledrejection", (event) =>
        window.veskCaughtErrors.push(`unhandled rejection: ${event.reason}`));
    }, []);

  // MiniBrowser's window cannot be made narrower than its toolbar (about 450
  // pixels): a narrower viewport is a frame of that size at the window's
  // top left corner, with the page in it.
  let frame = null;
  const innerSize = () => run(() => [window.innerWidth, window.innerHeight], []);

  const engine = {
    name: "webkit",
    keysActivate: true,
    async goto(url, { ready = true } = {}) {
      await gatherErrors();
      await webDriver.switchToFrame(null);
      if (!frame) {
        await webDriver.navigate(url);
      } else {
        await webDriver.navigate("about:blank");
        await run((src, width, height) => {
          document.body.style.margin = "0";
          const element = document.createElement("iframe");
          element.style.cssText = `display: block; border: 0; width: ${width}px; height: ${height}px`;
          element.src = src;
          document.body.append(element);
        }, [url, frame.width, frame.height]);
        await webDriver.switchToFrame(await webDriver.findElement("iframe"));
      }
      if (ready) await engine.untilReady();
    },
    async untilReady() {
      await waitUntilReady(engine);
      await listenForErrors();
    },
    async back() {
      await gatherErrors();
      await webDriver.command("POST", `${webDriver.session}/back`, {});
      await engine.untilReady();
    },
    async focusWindow() {
      xdotool("windowfocus", "--sync", xWindow("--class", "MiniBrowser"));
      await waitFor(() => run(() => document.hasFocus(), []), "the window to have the focus");
    },
    // The browser's reload (of the top-level page).
    async reload() {
      await gatherErrors();
      await run(() => (window.veskBeforeReload = true), []);
      await webDriver.command("POST", `${webDriver.session}/refresh`, {});
      await waitFor(() => run(() => !window.veskBeforeReload && document.documentElement.dataset.ready === "true", []),
                    "the reloaded page ready");
      await listenForErrors();
    },
    // Execute Script awaits a returned promise, so async functions work too.
    evaluate: (fn, ...args) => run(fn, args),
    async click(selector) {
      await webDriver.clickElement(await webDriver.findElement(selector));
    },
    // The driver refuses an element it finds not interactable as the
    // pointer's origin: the point is given in the viewport's coordinates (a
    // frame's are the window's, as it sits at the top left corner).
    async clickAt(selector) {
      const [x, y] = await run((selector) => {
        const box = document.querySelector(selector).getBoundingClientRect();
        return [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];
      }, [selector]);
      await webDriver.performActions([{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: [
        { type: "pointerMove", origin: "viewport", x, y }, { type: "pointerDown", button: 0 },
        { type: "pointerUp", button: 0 }] }]);
      await webDriver.releaseActions();
    },
    async fill(selector, text) {
      const element = await webDriver.findElement(selector);
      await webDriver.clearElement(element);
      if (text) await webDriver.sendKeysToElement(element, text);
    },
    async press(key) {
      const value = kKeys[key] ?? key;
      await webDriver.performActions([{ type: "key", id: "keyboard", actions: [
        { type: "keyDown", value }, { type: "keyUp", value }] }]);
      await webDriver.releaseActions();
    },
    // WebDriver sets the window's outer size: the browser's own frame around
    // the page is measured and added. Takes effect at the next goto().
    async setViewport(width, height) {
      await webDriver.switchToFrame(null);
      const outer = await webDriver.getWindowRect();
      const [innerWidth, innerHeight] = await innerSize();
      await webDriver.setWindowRect({ width: width + outer.width - innerWidth,
                                      height: height + outer.height - innerHeight });
      // Two frames later the page has been laid out at the new size.
      await webDriver.executeAsyncScript("requestAnimationFrame(() => requestAnimationFrame(arguments[0]));");
      const [gotWidth, gotHeight] = await innerSize();
      frame = gotWidth === width && gotHeight === height ? null : { width, height };
      if (frame && (gotWidth < width || gotHeight < height)) {
        throw new Error(`the window gives ${gotWidth}x${gotHeight}, too small for a ${width}x${height} frame`);
      }
    },
    pageErrors: async () => {
      await gatherErrors();
      return errors;
    },
    get framed() {
      return frame !== null;
    },
    async close() {
      await gatherErrors();
      try {
        await Promise.race([webDriver.deleteSession(), new Promise((resolve) => setTimeout(resolve, 10_000))]);
      } catch {
        // the browser may be gone already; the group is ended below
      }
      kill();
      await Promise.race([exited, new Promise((resolve) => setTimeout(resolve, 5_000))]);
    },
    kill,
  };
  try {
    engine.languages = await run(() => [...navigator.languages], []);
  } catch (error) {
    kill();
    throw error;
  }
  return engine;
}
