// SPDX-License-Identifier: MIT
// The page in Firefox ESR or WebKit (Debian's own, never a downloaded browser):
// what users read, from the golden copy; computing in the browser's language;
// the failure dialog; a reload and Back, each with the one function it must
// tick and compute; the page before it is ready, its module held back until
// the test releases it; the focus ring in the options; the keypad's decimal
// key under the Polish layout (real keys on the test's X display); the narrow
// layout of a phone; and no Content-Security-Policy violation or page error.
// Usage: node engines_test.mjs firefox|webkit SITE_DIR   (needs DISPLAY)
//   VESK_FIREFOX: the Firefox executable (/usr/bin/firefox-esr by default);
//   VESK_WEBKIT_DRIVER: WebKitWebDriver; VESK_MINIBROWSER: MiniBrowser (searched for);
//   VESK_SCENARIOS: a pattern, to run only the scenarios whose names match.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { openFirefox, openWebKit, waitFor, withKeyboardLayout, xdotool } from "./engines.mjs";
import { buttonByText, golden, goldenMismatch, goldenOption, goldenResult, liveField, numberOf,
         optionByCaption } from "./golden.mjs";
import { scriptsRun, shownState, watchStart } from "./page_watch.mjs";
import { serveSite } from "./site_server.mjs";

const [engineName, siteDir] = process.argv.slice(2);
const open = {
  firefox: (language, { prefs, headless } = {}) =>
    openFirefox({ language, executable: process.env.VESK_FIREFOX, prefs, headless }),
  webkit: (language) => openWebKit({ language, driverExecutable: process.env.VESK_WEBKIT_DRIVER }),
}[engineName];
assert.ok(open && siteDir, "usage: node engines_test.mjs firefox|webkit SITE_DIR");

// What both faces show, from the one file the window reads too: counts and
// the page's own texts. The texts users read come from the golden copy.
const face = JSON.parse(readFileSync(new URL("../../src/form/face.json", import.meta.url), "utf8"));
const kOptionNumbers = face.options.map((_, i) => i + 1);
const onlyField = (k) => kOptionNumbers.map((j) => j === k);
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

// Selects function k, types the angle and computes: with a click on the compute
// button, or with Enter or Space on it once it has the focus.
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

// [function, angle, result with a period, how the compute button is pressed]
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

// Each option, found by its visible caption, computes the golden copy's
// function of its angle; the compute button is found by its caption, and the
// heading reads the golden one. A caption moved or a text changed fails here,
// both named.
async function whatUsersRead(engine, language) {
  const separator = kSeparators[language];
  const { evaluate } = engine;
  await engine.setViewport(800, 600);
  await engine.goto(site.url);
  assert.deepEqual(await engine.evaluate(() => [document.title, document.querySelector("h1").textContent.trim(),
                                                document.getElementById("label6").textContent]),
                   [golden.caption, golden.caption, golden.heading]);
  const compute = await buttonByText(evaluate, golden.compute);
  for (const row of golden.options) {
    await engine.click(await optionByCaption(evaluate, row.caption));
    await engine.fill(await liveField(evaluate), row.angle);
    await engine.click(compute);
    const expected = goldenResult(row, separator);
    let shown;
    try {
      await waitFor(async () => (shown = await textOf(engine, "#label5")) === expected, "the result", 5_000);
    } catch {
      assert.fail(await goldenMismatch(evaluate, row, shown, separator));
    }
  }
  // Each field tells a screen reader how its number is written.
  assert.deepEqual(await engine.evaluate(() => [...document.querySelectorAll(".field")].map((field) =>
    field.getAttribute("aria-describedby").split(" ").map((id) => document.getElementById(id).textContent).join(" "))),
                   kOptionNumbers.map(() => face.fieldDescription));
}

// The golden tangent, then the golden messages: division by zero (the cotangent
// of an empty field) in the dialog, which leaves the result, then overflow.
async function failureDialog(engine, language) {
  const separator = kSeparators[language];
  const [tg, ctg, sin, cos] = ["Tg", "Ctg", "Sin", "Cos"].map(goldenOption);
  await engine.setViewport(800, 600);
  await engine.goto(site.url);
  await computeByCaption(engine, tg.caption, tg.angle);
  await expectResult(engine, goldenResult(tg, separator), `${tg.caption} ${tg.angle} before the failure`);
  for (const [row, angle, message] of [[ctg, "", golden.divisionByZero], [sin, "1E309", golden.overflow]]) {
    await computeByCaption(engine, row.caption, angle);
    await waitFor(() => dialogOpen(engine), "the failure dialog to open", 5_000);
    assert.equal(await textOf(engine, "#failure-message"), message);
    assert.equal(await textOf(engine, "#failure-title"), golden.caption);
    assert.equal(await textOf(engine, "#label5"), goldenResult(tg, separator), "the result keeps its text");
    await engine.click("#failure-ok");
    await waitFor(async () => !(await dialogOpen(engine)), "the failure dialog to close", 5_000);
  }
  await computeByCaption(engine, cos.caption, cos.angle);
  await expectResult(engine, goldenResult(cos, separator), `${cos.caption} ${cos.angle} after the dialog`);
}

// Ticks the option captioned `caption`, types the angle into the field that
// then takes input, and presses the compute button.
async function computeByCaption(engine, caption, angle) {
  const { evaluate } = engine;
  const option = await optionByCaption(evaluate, caption);
  await engine.click(option);
  await waitFor(() => engine.evaluate((s) => document.querySelector(`${s} input`).checked, option), `${caption} ticked`);
  await engine.fill(await liveField(evaluate), angle);
  await engine.click(await buttonByText(evaluate, golden.compute));
}

// The state a page shows that has just started: the first option ticked,
// its field alone live, empty and focused, no result.
const freshStart = (k) => ({ checked: [String(k)], enabled: onlyField(k), values: kOptionNumbers.map(() => ""),
                             result: "", focused: `text${k}` });
const formOf = ({ ready, loading, notice, ...form }) => form;

// A plain reload after the golden tangent: a new page, and no control restored
// (autocomplete="off"): the first option ticked and computed.
async function reloadAfterChoosing(engine, language) {
  const separator = kSeparators[language];
  const [tg, sin] = [goldenOption("Tg"), goldenOption("Sin")];
  await engine.setViewport(800, 600);
  await engine.goto(site.url);
  await computeByCaption(engine, tg.caption, tg.angle);
  await expectResult(engine, goldenResult(tg, separator), `${tg.caption} ${tg.angle}`);
  await engine.reload();
  const k = numberOf(await optionByCaption(engine.evaluate, sin.caption));
  assert.deepEqual(formOf(await engine.evaluate(shownState)), freshStart(k), "after the reload");
  await computeByCaption(engine, sin.caption, sin.angle);
  await expectResult(engine, goldenResult(sin, separator), `${sin.caption} ${sin.angle} after the reload`);
}

// The golden cotangent, away to another page, and Back, on an origin of its
// own: first with the page from the network, then from the service worker. The
// page comes back as the engine keeps it, which the test pins down: Firefox
// starts it anew ("new") when it came from the network (the server says
// no-store) and restores it whole ("kept") when the worker gave it; WebKit
// restores it whole from its page cache either way, then silently resets the
// controls that must not be restored (autocomplete="off") to their defaults
// ("reset"). Whichever way, one state is shown, and the compute button computes
// the ticked option's function of its field.
const kBack = { firefox: { network: "new", worker: "kept" }, webkit: { network: "reset", worker: "reset" } };
async function awayAndBack(engine, language) {
  const separator = kSeparators[language];
  const { evaluate } = engine;
  const [ctg, sin] = [goldenOption("Ctg"), goldenOption("Sin")];
  const server = await serveSite(siteDir);
  const notes = [];
  try {
    await engine.setViewport(800, 600);
    for (const servedBy of ["network", "worker"]) {
      await engine.goto(server.url);
      const controlled = await engine.evaluate(() => Boolean(navigator.serviceWorker.controller));
      assert.equal(controlled, servedBy === "worker", `the page from the ${servedBy}`);
      await engine.evaluate(() => addEventListener("pageshow", (event) => (window.veskCameBack = event.persisted)));
      await computeByCaption(engine, ctg.caption, ctg.angle);
      const shown = goldenResult(ctg, separator);
      await expectResult(engine, shown, `${ctg.caption} ${ctg.angle}`);
      // A control of the same kind, for the test: once the engine has reset
      // it, it has reset the page's too.
      await engine.evaluate(() => {
        const probe = Object.assign(document.createElement("input"), { id: "reset-probe", autocomplete: "off", hidden: true });
        document.body.append(probe);
        probe.value = "typed";
      });
      await engine.evaluate(async () => {
        await navigator.serviceWorker.ready;  // the next load from the worker
      });
      await engine.goto("about:blank", { ready: false });
      await engine.back();
      const what = `Back to the page from the ${servedBy}`;
      const expected = kBack[engine.name][servedBy];
      assert.equal(await engine.evaluate(() => window.veskCameBack === true), expected !== "new",
                   `${what}: restored whole`);
      if (expected !== "new") {
        const probe = () => engine.evaluate(() => document.getElementById("reset-probe").value);
        if (expected === "reset") await waitFor(async () => (await probe()) === "", "the engine's reset of the controls");
        else assert.equal(await probe(), "typed", `${what}: the controls kept`);
        const k = numberOf(await optionByCaption(evaluate, ctg.caption));
        const { focused, ...state } = formOf(await engine.evaluate(shownState));
        assert.deepEqual(state, { checked: [String(k)], enabled: onlyField(k),
                                  values: kOptionNumbers.map((j) => (j === k ? ctg.angle : "")), result: shown },
                         `${what}: as it was left`);
        // Another angle, whose four functions differ: the compute button
        // computes the cotangent.
        await engine.fill(`#text${k}`, "30");
        await engine.click("#command1");
        await expectResult(engine, "1.73".replace(".", separator), `${what}: ${ctg.caption} 30`);
      } else {
        const k = numberOf(await optionByCaption(evaluate, sin.caption));
        assert.deepEqual(formOf(await engine.evaluate(shownState)), freshStart(k), `${what}: a new start`);
        await computeByCaption(engine, sin.caption, sin.angle);
        await expectResult(engine, goldenResult(sin, separator), `${what}: ${sin.caption} ${sin.angle}`);
      }
      notes.push(`${servedBy}: ${{ new: "a new start", kept: "restored whole", reset: "restored, then reset" }[expected]}`);
    }
    assert.deepEqual(server.cspReports, [], "Content-Security-Policy violations");
  } finally {
    await server.close();
  }
  return notes.join(", ");
}

// The page caught before it is ready, from an origin of its own (no service
// worker answers there), its module held back at the server until the test
// releases it: a tick makes its field the only live one, and the compute
// button, pressed twice, computes once when the page is ready; the focus is
// never dropped.
async function beforeReady(engine, language) {
  const separator = kSeparators[language];
  const { evaluate } = engine;
  const cos = goldenOption("Cos");
  const server = await serveSite(siteDir);
  const held = server.hold(/\.wasm$/);
  try {
    await engine.setViewport(800, 600);
    await engine.goto(server.url, { ready: false });
    await held.requested;
    await waitFor(() => engine.evaluate(scriptsRun), "the page's scripts run");
    await engine.evaluate(watchStart);
    const option = await optionByCaption(evaluate, cos.caption);
    const k = numberOf(option);
    await engine.click(option);
    const ticked = await engine.evaluate(shownState);
    assert.deepEqual([ticked.ready, ticked.checked, ticked.enabled], [false, [String(k)], onlyField(k)],
                     "a tick before ready");
    assert.notEqual(ticked.focused, "BODY");
    await engine.fill(await liveField(evaluate), cos.angle);
    const compute = await buttonByText(evaluate, golden.compute);
    await engine.click(compute);
    await engine.click(compute);
    const waiting = await engine.evaluate(shownState);
    assert.deepEqual([waiting.ready, waiting.result, waiting.loading, waiting.notice], [false, "", true, false],
                     "OBLICZ before ready: said to be loading");
    held.release();
    await engine.untilReady();
    await expectResult(engine, goldenResult(cos, separator), `${cos.caption} ${cos.angle}, computed when ready`);
    await waitFor(() => engine.evaluate(() => window.veskSeen.focusAtReady.length === 2), "the focus at ready");
    const seen = await engine.evaluate(() => window.veskSeen);
    assert.deepEqual(seen.heard, [`${golden.heading} ${goldenResult(cos, separator)}`], "announced once");
    assert.ok(!seen.focusAtReady.includes("BODY"), `the focus at ready: ${seen.focusAtReady}`);
    assert.equal(seen.notices, 0);
    assert.equal((await engine.evaluate(shownState)).loading, false, "the loading text gone");
    assert.deepEqual(server.cspReports, [], "Content-Security-Policy violations");
  } finally {
    held.release();
    await server.close();
  }
}

// The focus ring on an option reached by the arrow keys, as by Tab. (In a
// window that has the keyboard: Firefox matches no :focus in one that has not.)
async function focusRing(engine) {
  await engine.setViewport(800, 600);
  await engine.goto(site.url);
  await engine.focusWindow();
  const ring = () => engine.evaluate(() => {
    const style = getComputedStyle(document.activeElement);
    return `${document.activeElement.closest("label")?.id} ${style.outlineStyle} ${parseFloat(style.outlineWidth) >= 2}`;
  });
  await engine.evaluate(() => document.querySelector("#option1 input").focus());
  const seen = [await ring()];
  await engine.press("ArrowDown");
  seen.push(await ring());
  await engine.press("ArrowDown");
  seen.push(await ring());
  assert.deepEqual(seen, ["option1 solid true", "option2 solid true", "option3 solid true"]);
}

// Real keys on the display, under the Polish keyboard layout, whose keypad
// gives "," for its decimal key: a period in the field, and sin 30.5. The
// main keyboard's comma stays a comma ("30,5" reads 30).
async function keypadDecimal(engine, language) {
  const separator = kSeparators[language];
  await engine.setViewport(800, 600);
  await engine.goto(site.url);
  await withKeyboardLayout("pl", async () => {
    for (const [key, field, result] of [["KP_Separator", "30.5", "0.51"], ["comma", "30,5", "0.5"]]) {
      await engine.fill("#text1", "30");
      await engine.focusWindow();
      await engine.evaluate(() => {
        const field = document.getElementById("text1");
        field.focus();
        field.setSelectionRange(field.value.length, field.value.length);
      });
      xdotool("key", key, "5");
      let typed;
      await waitFor(async () => (typed = await engine.evaluate(() => document.getElementById("text1").value)) === field,
                    `${key}: "${field}" in the field`, 5_000).catch(() => assert.equal(typed, field, key));
      await engine.click("#command1");
      await expectResult(engine, result.replace(".", separator), `${key}: SIN ${field}`);
    }
  });
}

// The sine of 30, then the cosine of 60, then compute again: 0,5 each time, and
// each time the live region's text changes, so that screen readers speak it.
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
// The keypad needs real keys, and the focus ring a window that has the
// keyboard, which a page gets only in a window on the display: WebKit's
// always is one, Firefox is opened with one for them.
const kInWindow = [["the focus ring on an option reached by the arrow keys", focusRing],
                   ["the keypad's decimal key under the Polish layout", keypadDecimal]];
const allRuns = [
  { language: "en", scenarios: [["computations", computations]] },
  ...(engineName === "firefox"
    ? [{ language: "pl", prefs: kMinimumFont, scenarios: [["a 24-pixel minimum font", minimumFont]] }] : []),
  { language: "pl", scenarios: [["what users read: each caption computes its function", whatUsersRead],
                                ["computations", computations], ["failure dialog", failureDialog],
                                ["a reload after the golden TG: the first option, computed", reloadAfterChoosing],
                                ["away and Back after the golden CTG: one state, its function computed", awayAndBack],
                                ["before ready: a tick, its field and OBLICZ, computed once when ready", beforeReady],
                                ["the same result announced twice", sameResultTwice],
                                ["narrow layout, 360 pixels", narrowLayout],
                                ...(engineName === "webkit" ? kInWindow : [])] },
  ...(engineName === "firefox" ? [{ language: "pl", headless: false, scenarios: kInWindow }] : []),
];
const chosen = process.env.VESK_SCENARIOS ? new RegExp(process.env.VESK_SCENARIOS) : null;
const runs = allRuns
  .map((run) => ({ ...run, scenarios: run.scenarios.filter(([name]) => !chosen || chosen.test(name)) }))
  .filter((run) => run.scenarios.length > 0);
try {
  for (const run of runs) {
    run.errors = [];
    let openError = null;
    try {
      opening = open(kLocales[run.language], run);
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
