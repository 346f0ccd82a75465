// SPDX-License-Identifier: MIT
// The page in Firefox ESR or WebKit (Debian's own, never a downloaded browser):
// computing in the browser's language, the failure dialog, the narrow layout
// of a phone, and no Content-Security-Policy violation or page error.
// Usage: node engines_test.mjs firefox|webkit SITE_DIR
//   VESK_FIREFOX: the Firefox executable (/usr/bin/firefox-esr by default);
//   VESK_WEBKIT_DRIVER: WebKitWebDriver; VESK_MINIBROWSER: MiniBrowser (searched for).
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { openFirefox, openWebKit, waitFor } from "./engines.mjs";
import { serveSite } from "./site_server.mjs";

const [engineName, siteDir] = process.argv.slice(2);
const open = {
  firefox: (language, prefs) => openFirefox({ language, executable: process.env.VESK_FIREFOX, prefs }),
  webkit: (language) => openWebKit({ language, driverExecutable: process.env.VESK_WEBKIT_DRIVER }),
}[engineName];
assert.ok(open && siteDir, "usage: node engines_test.mjs firefox|webkit SITE_DIR");

// What both faces show, from the one file the window reads too.
const face = JSON.parse(readFileSync(new URL("../../src/form/face.json", import.meta.url), "utf8"));
const kOptionNumbers = face.options.map((_, i) => i + 1);
// Which fields take input, in the page, field by field.
const enabledFields = (engine) =>
  engine.evaluate(() => [...document.querySelectorAll(".field")].map((field) => !field.disabled));

const kLocales = { pl: "pl-PL", en: "en-US" };
const kSeparators = { pl: ",", en: "." };
const kMinimumTarget = 44;  // CSS pixels, each way
// Rectangles come in fractions of a pixel (Firefox's 1/60): a 44-pixel box may
// measure a hair under 44.
const kRounding = 0.02;

// ---- Steps shared by the scenarios ----------------------------------------------

const textOf = (engine, selector) => engine.evaluate((s) => document.querySelector(s).textContent, selector);
const dialogOpen = (engine) => engine.evaluate(() => document.querySelector("dialog#failure").open);

async function selectFunction(engine, k) {
  await engine.click(`#option${k}`);
  await waitFor(() => engine.evaluate((k) => document.querySelector(`#option${k} input`).checked, k),
                `function ${k} selected`);
}

// Selects function k, types the angle and computes: with a click on OBLICZ,
// or with Enter or Space on it once it has the focus.
async function compute(engine, k, angle, via = "click") {
  await selectFunction(engine, k);
  await engine.fill(`#text${k}`, angle);
  if (via === "click") {
    await engine.click("#command1");
  } else {
    await engine.evaluate(() => document.getElementById("command1").focus());
    await engine.press(via);
  }
}

async function expectResult(engine, expected, what) {
  let shown;
  try {
    await waitFor(async () => (shown = await textOf(engine, "#label5")) === expected, what, 5_000);
  } catch {
    assert.equal(shown, expected, what);
  }
}

// ---- Scenarios ------------------------------------------------------------------

// [function, angle, result with a period, how OBLICZ is pressed]
const kComputations = [
  [1, "30", "0.5", "click"],
  [3, "60", "1.73", "click"],
  [2, "", "1", "click"],
  [1, "-30", "-0.5", "click"],
  [1, "90", "1", "Enter"],
  [1, "30", "0.5", "Space"],
];

async function computations(engine, language) {
  await engine.setViewport(800, 600);
  await engine.goto(site.url);
  const checked = await engine.evaluate(() => document.querySelector('input[name="function"]:checked')?.value);
  assert.deepEqual({ checked, enabled: await enabledFields(engine) },
                   { checked: "1", enabled: kOptionNumbers.map((j) => j === 1) }, "SIN selected at the start");
  for (const [k, angle, period, via] of kComputations) {
    if (via !== "click" && !engine.keysActivate) continue;
    await compute(engine, k, angle, via);
    const expected = period.replace(".", kSeparators[language]);
    await expectResult(engine, expected, `function ${k}, "${angle}", ${via}`);
    assert.deepEqual(await enabledFields(engine), kOptionNumbers.map((j) => j === k), `only field ${k} takes input`);
  }
  return engine.keysActivate ? null : "Enter and Space on OBLICZ not tried: the driver's keys press no button here";
}

async function failureDialog(engine, language) {
  const separator = kSeparators[language];
  await engine.setViewport(800, 600);
  await engine.goto(site.url);
  await compute(engine, 3, "60");
  await expectResult(engine, `1${separator}73`, "TG 60 before the failure");
  await compute(engine, 4, "");
  await waitFor(() => dialogOpen(engine), "the failure dialog to open", 5_000);
  assert.equal(await textOf(engine, "#failure-message"), face.divisionByZero);
  assert.equal(await textOf(engine, "#label5"), `1${separator}73`, "the result keeps its text");
  await engine.click("#failure-ok");
  await waitFor(async () => !(await dialogOpen(engine)), "the failure dialog to close", 5_000);
  await compute(engine, 2, "60");
  await expectResult(engine, `0${separator}5`, "COS 60 after the dialog");
}

// A plain reload after choosing TG: whatever the browser restores, the
// ticked option, the one field that takes input and what OBLICZ computes
// agree.
async function reloadAfterChoosing(engine, language) {
  await engine.setViewport(800, 600);
  await engine.goto(site.url);
  await compute(engine, 3, "45");
  await expectResult(engine, "1", "TG 45");
  await engine.reload();
  const state = await engine.evaluate(() => ({
    checked: [...document.querySelectorAll('input[name="function"]')].filter((o) => o.checked).map((o) => o.value),
    enabled: [...document.querySelectorAll(".field")].map((field) => !field.disabled),
  }));
  assert.equal(state.checked.length, 1, "one option ticked");
  const k = Number(state.checked[0]);
  assert.deepEqual(state.enabled, kOptionNumbers.map((j) => j === k), `only the ticked option's field, ${k}`);
  await engine.fill(`#text${k}`, "45");
  await engine.click("#command1");
  const expected = { 1: "0.71", 3: "1" }[k].replace(".", kSeparators[language]);
  await expectResult(engine, expected, `function ${k} of 45 after the reload`);
  return k === 3 ? "TG kept by the browser" : `option ${k} after the reload`;
}

// SIN 30, then COS 60, then OBLICZ again: 0,5 each time, and each time the
// live region's text changes, so that screen readers speak it.
async function sameResultTwice(engine, language) {
  await engine.setViewport(800, 600);
  await engine.goto(site.url);
  const said = [];
  const expected = `${face.heading} 0${kSeparators[language]}5`;
  for (const [k, angle] of [[1, "30"], [2, "60"], [2, null]]) {
    if (angle === null) await engine.click("#command1");
    else await compute(engine, k, angle);
    await waitFor(async () => {
      const text = await textOf(engine, "#announcement");
      return text.trim() === expected && text !== said.at(-1) && said.push(text);
    }, `OBLICZ ${said.length + 1} announced anew`, 5_000);
  }
}

// Firefox set to draw no text under 24 pixels: in either layout's width,
// every option's caption clear of its field, four digits seen whole in a
// field, and no sideways scrolling.
async function minimumFont(engine) {
  const notes = [];
  for (const [width, height] of [[1280, 800], [360, 740]]) {
    await engine.setViewport(width, height);
    await engine.goto(site.url);
    await engine.fill("#text1", "1234");
    const shown = await engine.evaluate(() => {
      const textBox = (element) => {
        const range = document.createRange();
        range.selectNodeContents(element);
        return range.getBoundingClientRect();
      };
      const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
      const fields = [...document.querySelectorAll(".field")];
      const field = fields[0];
      return {
        // The field's text drawn as the field draws it, beside its room.
        digits: (() => {
          const style = getComputedStyle(field);
          const probe = document.createElement("span");
          probe.textContent = field.value;
          probe.style.font = style.font;
          probe.style.whiteSpace = "pre";
          document.body.append(probe);
          const needed = probe.getBoundingClientRect().width;
          probe.remove();
          return needed <= field.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
        })(),
        crowded: [...document.querySelectorAll(".options > label")]
          .filter((label) => fields.some((f) => overlaps(textBox(label), f.getBoundingClientRect())))
          .map((label) => label.id),
        scrolls: document.documentElement.scrollWidth > window.innerWidth,
        layout: getComputedStyle(document.documentElement).getPropertyValue("--layout").trim(),
      };
    });
    assert.deepEqual({ digits: shown.digits, crowded: shown.crowded, scrolls: shown.scrolls },
                     { digits: true, crowded: [], scrolls: false }, `${width} px`);
    notes.push(`${width} px: ${shown.layout}`);
  }
  return notes.join(", ");
}

// Whether the page fits the viewport: no horizontal scrolling, and the hit
// areas of the given controls.
async function measure(engine, selectors) {
  return engine.evaluate((selectors) => ({
    scrollWidth: document.documentElement.scrollWidth,
    innerWidth: window.innerWidth,
    targets: selectors.flatMap((selector) => [...document.querySelectorAll(selector)].map((element) => {
      const box = element.getBoundingClientRect();
      return { selector, width: box.width, height: box.height };
    })),
  }), selectors);
}

function assertFits(measured, what) {
  assert.ok(measured.scrollWidth <= measured.innerWidth,
            `${what}: no horizontal scrolling (${measured.scrollWidth} > ${measured.innerWidth})`);
  const small = measured.targets.filter((t) => t.width < kMinimumTarget - kRounding ||
                                              t.height < kMinimumTarget - kRounding);
  assert.deepEqual(small.map((t) => `${t.selector} ${t.width.toFixed(2)}x${t.height.toFixed(2)}`), [],
                   `${what}: hit areas of at least ${kMinimumTarget}x${kMinimumTarget}`);
}

async function narrowLayout(engine, language) {
  const separator = kSeparators[language];
  await engine.setViewport(360, 740);
  await engine.goto(site.url);
  assert.equal(await engine.evaluate(() => window.innerWidth), 360, "the viewport's width");
  const controls = [...kOptionNumbers.map((k) => `#option${k}`), ...kOptionNumbers.map((k) => `#text${k}`),
                    "#command1", "#copy"];
  const measured = await measure(engine, controls);
  const found = new Set(measured.targets.map((t) => t.selector));
  assert.deepEqual(controls.filter((c) => !found.has(c) && c !== "#copy"), [], "controls missing");
  assertFits(measured, "first view");

  await compute(engine, 4, "");
  await waitFor(() => dialogOpen(engine), "the failure dialog to open", 5_000);
  assertFits(await measure(engine, ["#failure-ok"]), "failure dialog");
  await engine.click("#failure-ok");
  await waitFor(async () => !(await dialogOpen(engine)), "the failure dialog to close", 5_000);

  // The longest results there are: 21 and 22 characters.
  for (const angle of ["1E-300", "-1E-300"]) {
    await compute(engine, 4, angle);
    const sign = angle.startsWith("-") ? "-" : "";
    const pattern = new RegExp(`^${sign}5\\${separator}\\d{14}E\\+301$`);
    await waitFor(async () => pattern.test(await textOf(engine, "#label5")), `CTG ${angle} shown`, 5_000);
    const shown = await engine.evaluate(() => {
      const label = document.getElementById("label5");
      const box = label.getBoundingClientRect();
      const style = getComputedStyle(label);
      const fontSize = parseFloat(style.fontSize);
      // "normal" is about 1.2 em in the usual faces.
      const lineHeight = style.lineHeight === "normal" ? 1.2 * fontSize : parseFloat(style.lineHeight);
      const text = document.createRange();
      text.selectNodeContents(label);
      return { text: label.textContent, scrollWidth: label.scrollWidth, clientWidth: label.clientWidth,
               left: box.left, right: box.right, innerWidth: window.innerWidth,
               textHeight: text.getBoundingClientRect().height, lineHeight, fontSize };
    });
    const what = `CTG ${angle} → ${shown.text}`;
    assert.ok(shown.scrollWidth <= shown.clientWidth, `${what}: whole (${shown.scrollWidth} > ${shown.clientWidth})`);
    assert.ok(shown.left >= 0 && shown.right <= shown.innerWidth,
              `${what}: on the screen (${shown.left}..${shown.right} of ${shown.innerWidth})`);
    assert.ok(shown.textHeight < 2 * shown.lineHeight,
              `${what}: one line (${shown.textHeight} high, lines of ${shown.lineHeight})`);
    assertFits(await measure(engine, []), what);
  }

  // A tap anywhere on a row selects its function and puts the caret at the
  // end of its field: on a disabled field, or on an option.
  for (const [k, on] of [[3, "field"], [2, "option"], [4, "field"], [1, "option"]]) {
    await (on === "field" ? engine.clickAt(`#text${k}`) : engine.click(`#option${k}`));
    const what = `a tap on ${on} ${k}`;
    await waitFor(() => engine.evaluate((k) => document.activeElement?.id === `text${k}`, k), `${what}: the caret`, 5_000);
    const state = await engine.evaluate(() => ({
      checked: document.querySelector('input[name="function"]:checked').value,
      caret: [document.activeElement.selectionStart, document.activeElement.selectionEnd],
    }));
    state.enabled = await enabledFields(engine);
    const end = k === 4 ? "-1E-300".length : 0;
    assert.deepEqual(state, { checked: String(k), caret: [end, end], enabled: kOptionNumbers.map((j) => j === k) },
                     what);
  }
}

// Reports reach the server only if the engine sends them: a violation of the
// test's own making (an image from another origin, which the policy's
// default-src 'self' refuses before any request) must arrive, and nothing else.
async function noViolations(engine, runs) {
  const errors = runs.flatMap((run) => run.errors);
  assert.deepEqual(errors, [], "page errors");
  if (!(await site.policy())) {
    assert.deepEqual(site.cspReports, [], "violation reports, with no policy");
    return "the page has no Content-Security-Policy";
  }
  const blockedOf = (report) => {
    const body = report["csp-report"] ?? report.body ?? report;
    return String(body["blocked-uri"] ?? body.blockedURL ?? "");
  };
  const canary = "http://127.0.0.2";
  await engine.goto(site.url);
  await engine.evaluate((src) => {
    const image = document.createElement("img");
    image.src = `${src}/canary.png`;
    document.body.append(image);
  }, canary);
  await waitFor(() => site.cspReports.some((report) => blockedOf(report).startsWith(canary)),
                "the made violation's report", 10_000);
  assert.deepEqual(site.cspReports.filter((report) => !blockedOf(report).startsWith(canary)), [],
                   "violation reports");
  return null;
}

// ---- Running --------------------------------------------------------------------

const server = await serveSite(siteDir);
const site = {
  ...server,
  // The policy the server sends along, read as the page has it.
  async policy() {
    const response = await fetch(server.url);
    await response.arrayBuffer();
    return response.headers.get("content-security-policy");
  },
};
let engine = null;
let passed = 0;
let total = 0;

// A signal (CTest's timeout) must not leave a browser behind: one being
// started is waited for, briefly, and ended too.
let opening = null;
for (const signal of ["SIGTERM", "SIGINT", "SIGHUP"]) {
  process.on(signal, async () => {
    engine?.kill();
    const started = await Promise.race([opening?.catch(() => null),
                                        new Promise((resolve) => setTimeout(resolve, 15_000))]);
    started?.kill();
    process.exit(128 + { SIGHUP: 1, SIGINT: 2, SIGTERM: 15 }[signal]);
  });
}
process.on("exit", () => engine?.kill());

function report(name, error, note) {
  ++total;
  if (error) {
    console.log(`FAIL ${engineName}: ${name}\n${error.stack ?? error}`);
  } else {
    ++passed;
    console.log(`ok   ${engineName}: ${name}${note ? ` (${note})` : ""}`);
  }
}

// The decimal point in English first, then every scenario in Polish, the
// page's own language.
const kMinimumFont = Object.fromEntries(["x-western", "x-central-euro", "x-unicode"]
  .map((group) => [`font.minimum-size.${group}`, 24]));
const runs = [
  { language: "en", scenarios: [["computations", computations]] },
  ...(engineName === "firefox"
    ? [{ language: "pl", prefs: kMinimumFont, scenarios: [["a 24-pixel minimum font", minimumFont]] }] : []),
  { language: "pl", scenarios: [["computations", computations], ["failure dialog", failureDialog],
                                ["a reload after choosing TG", reloadAfterChoosing],
                                ["the same result announced twice", sameResultTwice],
                                ["narrow layout, 360 pixels", narrowLayout]] },
];
try {
  for (const run of runs) {
    run.errors = [];
    let openError = null;
    try {
      opening = open(kLocales[run.language], run.prefs);
      engine = await opening;
      assert.equal(engine.languages[0]?.slice(0, 2), run.language,
                   `the browser's language (navigator.languages: ${engine.languages})`);
    } catch (error) {
      openError = error;
    }
    for (const [name, body] of run.scenarios) {
      let failure = openError;
      let note = null;
      if (!failure) {
        try {
          note = (await body(engine, run.language)) ?? null;
          const errors = await engine.pageErrors();
          assert.deepEqual(errors.slice(run.errors.length), [], "page errors");
          if (engine.framed) note = "the page in a frame of that size: the window cannot be that narrow";
        } catch (error) {
          failure = error;
        }
        run.errors = [...(await engine.pageErrors().catch(() => []))];
      }
      report(`${name} (${run.language})`, failure, note);
    }
    if (run === runs.at(-1)) {
      let failure = openError;
      let note = null;
      if (!failure) {
        try {
          await engine.setViewport(800, 600);
          note = await noViolations(engine, runs);
        } catch (error) {
          failure = error;
        }
      }
      report("no Content-Security-Policy violation, no page error", failure, note);
    }
    await engine?.close();
    engine = null;
  }
} finally {
  engine?.kill();
  await server.close();
}
console.log(`${passed} of ${total} scenarios passed in ${engineName}`);
process.exit(passed === total ? 0 : 1);
