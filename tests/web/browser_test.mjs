// SPDX-License-Identifier: MIT
// The page in headless Chromium (the system's own, never a downloaded one),
// in one browser language: what users read, from the golden copy, the desktop
// window's scenarios and axe-core, the one-column layout, the dark and
// high-contrast schemes, copying, any language the browser may report, and
// the page before it is ready, its module held back until the test releases it.
// Usage: node browser_test.mjs SITE_DIR pl|en   (VESK_CHROMIUM: the browser;
//   VESK_SCENARIOS: a pattern, to run only the scenarios whose names match)
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { buttonByText, golden, goldenMismatch, goldenOption, goldenResult, liveField, numberOf,
         optionByCaption } from "./golden.mjs";
import { scriptsRun, shownState, watchStart } from "./page_watch.mjs";
import { openSiteInChromium } from "./site_in_chromium.mjs";
import { serveSite } from "./site_server.mjs";

const [siteDir, language] = process.argv.slice(2);
const locale = { pl: "pl-PL", en: "en-US" }[language];
assert.ok(siteDir && locale, "usage: node browser_test.mjs SITE_DIR pl|en");
const separator = language === "pl" ? "," : ".";
const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
// What both faces show, from the one file the window reads too: places,
// sizes and counts. The texts users read are checked against the golden copy.
const face = JSON.parse(readFileSync(new URL("../../src/form/face.json", import.meta.url), "utf8"));
const kOptionNumbers = face.options.map((_, i) => i + 1);
const pixels = (place) => place.map((twips) => twips / face.window.twipsPerPixel);
const evaluateIn = (tab) => (fn, arg) => tab.evaluate(fn, arg);
// The fields that take input when only option k's does.
const onlyField = (k) => kOptionNumbers.map((j) => j === k);
const kDefaultViewport = { width: 1280, height: 720 };

const site = await openSiteInChromium(siteDir, { locale });
const { url, context, page, pageErrors, cdp } = site;
// The narrowest viewport that shows the window, in CSS pixels at the default
// text size: the style sheet's own width between the layouts (in em, made
// from the window's table), read from the page.
await page.goto(url);
const kWindowWidth = await page.evaluate(() => {
  for (const sheet of document.styleSheets) {
    for (const rule of sheet.cssRules) {
      const width = rule instanceof CSSMediaRule && rule.conditionText.match(/max-width:\s*([\d.]+)em/);
      if (width) return Math.ceil(Number(width[1]) * 16);
    }
  }
  throw new Error("no media rule with the layouts' width");
});
// Each scenario starts from the plain desktop browser.
async function resetEmulation() {
  await page.setViewportSize(kDefaultViewport);
  await page.emulateMedia({ colorScheme: "light", forcedColors: "none" });
  await cdp.send("Emulation.setTouchEmulationEnabled", { enabled: false });
  await cdp.send("Page.setFontSizes", { fontSizes: { standard: 16 } });
  await cdp.send("Emulation.setPageScaleFactor", { pageScaleFactor: 1 });
}

const result = () => page.textContent("#label5");
const enabledFields = () =>
  page.$$eval(".field", (fields) => fields.map((field) => !field.disabled));
const focusedId = () =>
  page.evaluate(() => document.activeElement.id || document.activeElement.closest("label")?.id);
const checkedOption = () => page.$eval('input[name="function"]:checked', (input) => input.value);
async function runAxe(what) {
  await page.evaluate(axeSource);
  const { violations } = await page.evaluate(() => window.axe.run(document));
  assert.deepEqual(violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(" ")}`), [],
                   `axe-core, ${what}`);
}
async function openPage() {
  await page.goto(url);
  await page.waitForSelector("html[data-ready=true]");
}
async function failureDialog() {
  const dialog = page.locator("dialog#failure");
  assert.equal(await dialog.evaluate((d) => d.open), true, "the failure dialog is open");
  return dialog;
}
const scenarios = [];
const scenario = (name, body) => scenarios.push({ name, body });

scenario("first view", async () => {
  assert.equal(await page.title(), golden.caption);
  assert.equal((await page.textContent("h1")).trim(), golden.caption);
  assert.equal(await page.isVisible("#copy"), false, "the window copies with Ctrl+C, no button");
  assert.equal(await page.getAttribute("html", "lang"), "pl");
  // The tab's icon is the application's own SVG, under whatever name the site gives it.
  const [iconStatus, iconType, iconText] = await page.evaluate(async () => {
    const response = await fetch(document.querySelector('link[rel="icon"]').href);
    return [response.status, response.headers.get("content-type"), await response.text()];
  });
  assert.equal(iconStatus, 200);
  assert.match(iconType, /^image\/svg\+xml\b/);
  assert.equal(iconText, readFileSync(new URL("../../data/icons/hicolor/scalable/apps/org.vesk.Vesk.svg",
                                              import.meta.url), "utf8"));
  assert.equal(await checkedOption(), "1");
  assert.deepEqual(await enabledFields(), onlyField(1));
  assert.equal(await focusedId(), "text1");
  assert.equal(await page.textContent("#label6"), golden.heading);
  assert.equal(await result(), "");
  // Every control at its place in the window's table (twips over twips per pixel).
  const ids = face.options.flatMap((_, i) => [`option${i + 1}`, `text${i + 1}`]).concat("command1", "label6");
  const boxes = await page.evaluate((ids) => {
    const client = document.querySelector(".client").getBoundingClientRect();
    const box = (id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return [r.left - client.left, r.top - client.top, r.width, r.height].map(Math.round);
    };
    return { client: [client.width, client.height].map(Math.round),
             ...Object.fromEntries(ids.map((id) => [id, box(id)])),
             label5: box("label5").slice(0, 2) };
  }, ids);
  assert.deepEqual(boxes, {
    client: pixels(face.window.client),
    ...Object.fromEntries(face.options.flatMap((option, i) =>
      [[`option${i + 1}`, pixels(option.option)], [`text${i + 1}`, pixels(option.text)]])),
    command1: pixels(face.window.Command1), label6: pixels(face.window.Label6.place),
    label5: pixels(face.window.Label5.place).slice(0, 2),
  });
  const fonts = await page.$$eval("#label5, #label6", (labels) =>
    labels.map((label) => [getComputedStyle(label).fontFamily, getComputedStyle(label).fontWeight]));
  for (const [family, weight] of fonts) {
    assert.ok(family.startsWith(`${face.window.labelFamily}, "Liberation Sans"`), family);
    assert.equal(weight, "700");
  }
  for (const [i, option] of face.options.entries()) {
    assert.equal(await page.getAttribute(`#text${i + 1}`, "aria-label"), face.fieldName.replace("%1", option.caption));
  }
  // Each field tells a screen reader how its number is written.
  const { nodes } = await cdp.send("Accessibility.getFullAXTree");
  const described = nodes.filter((node) => node.role?.value === "textbox")
                         .map((node) => [node.name?.value, node.description?.value]);
  assert.deepEqual(described, face.options.map((option) =>
    [face.fieldName.replace("%1", option.caption), face.fieldDescription]));
  // The result is said by a live region of its own, so that each compute is
  // heard.
  assert.equal(await page.getAttribute("#label5", "aria-labelledby"), "label6");
  assert.equal(await page.getAttribute("#announcement", "aria-live"), "polite");
  await runAxe("first view");
});

scenario("typing and computing, with the language's separator", async () => {
  await page.keyboard.type("30");
  await page.click("#command1");
  assert.equal(await result(), `0${separator}5`);
  await page.fill("#text1", "1.5E1");  // only the period is read, whatever the language
  await page.click("#command1");
  assert.equal(await result(), `0${separator}26`);
  await page.fill("#text1", "30,5");
  await page.click("#command1");
  assert.equal(await result(), `0${separator}5`);
});

scenario("the user's sequence across functions", async () => {
  await page.fill("#text1", "30");
  await page.click("#option2");
  assert.deepEqual(await enabledFields(), onlyField(2));
  assert.equal(await page.inputValue("#text1"), "30");
  assert.equal(await result(), "", "selecting keeps the result");
  assert.notEqual(await focusedId(), "text2", "selecting moves no focus into a field");
  await page.click("#command1");
  assert.equal(await result(), "1");
  await page.click("#option1");
  await page.click("#command1");
  assert.equal(await result(), `0${separator}5`);
});

scenario("Tab order", async () => {
  await page.keyboard.press("Tab");
  assert.equal(await focusedId(), "command1", "Tab passes over the disabled fields");
  await page.keyboard.press("Tab");
  assert.equal(await focusedId(), "option1", "then the option group, at its selected option");
  await page.keyboard.press("Shift+Tab");
  await page.keyboard.press("Shift+Tab");
  assert.equal(await focusedId(), "text1");
});

scenario("arrow keys within the options", async () => {
  await page.focus('#option1 input');
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("ArrowDown");
  assert.equal(await checkedOption(), "3");
  assert.deepEqual(await enabledFields(), onlyField(3));
  await page.keyboard.press("ArrowUp");
  assert.equal(await checkedOption(), "2");
  assert.deepEqual(await enabledFields(), onlyField(2));
});

scenario("Enter in a field presses nothing; Space and Enter press OBLICZ", async () => {
  await page.keyboard.type("45");
  await page.keyboard.press("Enter");
  assert.equal(await result(), "");
  assert.equal(await page.evaluate(() => document.querySelector("dialog").open), false);
  await page.focus("#command1");
  await page.keyboard.press("Space");
  assert.equal(await result(), `0${separator}71`);
  await page.fill("#text1", "-30");
  await page.focus("#command1");
  await page.keyboard.press("Enter");
  assert.equal(await result(), `-0${separator}5`);
});

// Each option, found by its visible caption, computes the golden copy's
// function of its angle; the compute button is found by its caption. A caption
// moved to another option or a text changed fails here, naming both texts.
scenario("what users read: each caption computes its function", async () => {
  const evaluate = evaluateIn(page);
  const compute = await buttonByText(evaluate, golden.compute);
  for (const row of golden.options) {
    await page.click(await optionByCaption(evaluate, row.caption));
    await page.fill(await liveField(evaluate), row.angle);
    await page.click(compute);
    const shown = await result();
    assert.equal(shown, goldenResult(row, separator), await goldenMismatch(evaluate, row, shown, separator));
  }
});

// [failure, the function (golden), its angle, the golden message]
for (const [name, func, text, message] of [
  ["division by zero", "Ctg", "", golden.divisionByZero],
  ["overflow", "Sin", "1E309", golden.overflow],
]) {
  scenario(`failure: ${name}`, async () => {
    const evaluate = evaluateIn(page);
    const [tg, cos] = [goldenOption("Tg"), goldenOption("Cos")];
    await page.click(await optionByCaption(evaluate, tg.caption));
    const tgField = await liveField(evaluate);
    await page.fill(tgField, tg.angle);
    await page.click("#command1");
    const before = goldenResult(tg, separator);
    assert.equal(await result(), before);
    await page.click(await optionByCaption(evaluate, goldenOption(func).caption));
    const field = await liveField(evaluate);
    await page.fill(field, text);
    await page.click("#command1");
    const dialog = await failureDialog();
    assert.equal(await dialog.getAttribute("role"), "alertdialog");
    assert.equal(await page.textContent("#failure-title"), golden.caption);
    assert.equal(await page.textContent("#failure-message"), message);
    assert.equal(await result(), before, "the result stays as it was");
    assert.equal(await page.inputValue(field), text);
    assert.equal(await page.inputValue(tgField), tg.angle);
    await runAxe(`the ${name} dialog`);
    // Modal: the page under the dialog takes no clicks.
    const cosOption = await optionByCaption(evaluate, cos.caption);
    await assert.rejects(page.click(cosOption, { timeout: 500 }));
    await page.click("#failure-ok");
    assert.equal(await dialog.evaluate((d) => d.open), false);
    await page.click(cosOption);
    await page.fill(await liveField(evaluate), cos.angle);
    await page.click("#command1");
    assert.equal(await result(), goldenResult(cos, separator), "the page keeps working");
  });
}

scenario("long results are shown whole", async () => {
  const cases = [
    [3, "90", new RegExp(`^\\d{15}$`)],
    [4, "180", new RegExp(`^-\\d{15}$`)],
    [4, "1E-300", new RegExp(`^5\\${separator}\\d{14}E\\+301$`)],
    [4, "-1E-300", new RegExp(`^-5\\${separator}\\d{14}E\\+301$`)],
  ];
  for (const [option, text, pattern] of cases) {
    await page.click(`#option${option}`);
    await page.fill(`#text${option}`, text);
    await page.click("#command1");
    const shown = await result();
    assert.match(shown, pattern, `option ${option}, ${text}`);
    const fit = await page.evaluate((rightLimit) => {
      const label = document.getElementById("label5");
      const client = document.querySelector(".client").getBoundingClientRect();
      const box = label.getBoundingClientRect();
      return { whole: label.scrollWidth <= label.clientWidth,
               inside: box.right <= client.left + rightLimit, left: box.left - client.left,
               fontPt: parseFloat(getComputedStyle(label).fontSize) * 0.75 };
    }, (face.window.client[0] - face.longResult.rightMarginTwips) / face.window.twipsPerPixel);
    const [left] = pixels(face.window.Label5.place);
    assert.deepEqual({ whole: fit.whole, inside: fit.inside, left: Math.round(fit.left) },
                     { whole: true, inside: true, left }, shown);
    const { stepPoints, smallestPoints } = face.longResult;
    assert.ok(fit.fontPt >= smallestPoints, `readable size for ${shown}: ${fit.fontPt}pt`);
    const steps = (face.window.Label5.points - fit.fontPt) / stepPoints;
    assert.ok(Math.abs(steps - Math.round(steps)) < 1e-3, `${fit.fontPt}pt on the rule's steps`);
  }
});

// Where the controls are, in CSS pixels of the viewport.
const boxesOf = (ids) =>
  page.evaluate((ids) => Object.fromEntries(ids.map((id) => {
    const r = document.getElementById(id).getBoundingClientRect();
    return [id, { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height }];
  })), ids);
const kControls = [...kOptionNumbers.map((k) => `option${k}`), ...kOptionNumbers.map((k) => `text${k}`),
                   "command1", "copy"];
const noHorizontalScroll = () =>
  page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth);

async function checkOneColumn(what) {
  assert.equal(await noHorizontalScroll(), true, `${what}: no horizontal scrolling`);
  const boxes = await boxesOf([...kControls, "label6", "label5"]);
  for (const id of kControls) {
    const { width, height } = boxes[id];
    assert.ok(width >= 44 && height >= 44, `${what}: ${id} is ${width}x${height}, under 44x44`);
  }
  for (const k of kOptionNumbers) {
    const option = boxes[`option${k}`];
    const field = boxes[`text${k}`];
    assert.ok(field.top < option.bottom && field.bottom > option.top && field.left >= option.right,
              `${what}: field ${k} beside its option`);
    if (k > 1) assert.ok(option.top >= boxes[`option${k - 1}`].bottom, `${what}: option ${k} under ${k - 1}`);
  }
  assert.ok(boxes.command1.top >= boxes[`text${kOptionNumbers.length}`].bottom, `${what}: OBLICZ under the rows`);
  assert.ok(boxes.label6.top >= boxes.command1.bottom, `${what}: WYNIK under OBLICZ`);
  assert.ok(boxes.label5.top >= boxes.label6.bottom, `${what}: the result under WYNIK`);
}

// The result shown whole on one line, its ink inside the screen.
async function checkResultWhole(what) {
  const fit = await page.evaluate(() => {
    const label = document.getElementById("label5");
    const text = document.createRange();
    text.selectNodeContents(label);
    const ink = text.getBoundingClientRect();
    const lines = text.getClientRects().length;
    return { whole: label.scrollWidth <= label.clientWidth, left: ink.left, right: ink.right,
             lines, screen: window.innerWidth };
  });
  assert.equal(fit.whole, true, `${what}: not cut`);
  assert.equal(fit.lines, 1, `${what}: one line`);
  assert.ok(fit.left >= 0 && fit.right <= fit.screen, `${what}: ink ${fit.left}..${fit.right} of ${fit.screen}`);
}

scenario("one column below the window's width", async () => {
  for (const width of [320, 360, kWindowWidth - 1]) {
    await page.setViewportSize({ width, height: 740 });
    await openPage();
    await checkOneColumn(`${width} px`);
    assert.equal(await page.isDisabled("#copy"), true, "nothing to copy yet");
    for (const [option, text] of [[4, "1E-300"], [4, "-1E-300"], [3, "90"]]) {
      await page.click(`#option${option}`);
      await page.fill(`#text${option}`, text);
      await page.click("#command1");
      await checkResultWhole(`${width} px, ${await result()}`);
    }
    // The window's focus order, then the copy button.
    await page.click("#option1");
    await page.focus("#text1");
    for (const expected of ["command1", "option1", "copy"]) {
      await page.keyboard.press("Tab");
      assert.equal(await focusedId(), expected, `${width} px: Tab`);
    }
    await runAxe(`${width} px`);
  }
  // As wide as the window: the window itself.
  await page.setViewportSize({ width: kWindowWidth, height: 740 });
  await openPage();
  assert.deepEqual(Object.values(await boxesOf(["text1"])).map((b) => [b.width, b.height]),
                   [pixels(face.options[0].text).slice(2)]);
  assert.equal(await page.isVisible("#copy"), false);
  assert.equal(await noHorizontalScroll(), true, "the window fits across");
});

scenario("one column with 44-pixel targets on a touch screen, any width", async () => {
  await cdp.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
  await openPage();
  await checkOneColumn("touch, 1280 px");
  await page.click("#option4");
  await page.click("#command1");
  const ok = (await boxesOf(["failure-ok"]))["failure-ok"];
  assert.ok(ok.width >= 44 && ok.height >= 44, `the dialog's OK is ${ok.width}x${ok.height}`);
});

scenario("text at twice its size loses nothing", async () => {
  await page.setViewportSize({ width: 360, height: 740 });
  await cdp.send("Page.setFontSizes", { fontSizes: { standard: 32 } });
  await openPage();
  await page.click("#option4");
  await page.fill("#text4", "-1E-300");
  await page.click("#command1");
  assert.equal(await noHorizontalScroll(), true);
  await checkResultWhole("text at 200 %");
  // (A field scrolls its text, as fields do.)
  const clipped = await page.evaluate((ids) =>
    ids.filter((id) => {
      const element = document.getElementById(id);
      return element.scrollWidth > element.clientWidth + 1 || element.scrollHeight > element.clientHeight + 1;
    }), [...kControls.filter((id) => !id.startsWith("text")), "label6"]);
  assert.deepEqual(clipped, [], "controls whose text is cut");
  const boxes = Object.entries(await boxesOf([...kControls, "label6", "label5"]));
  for (const [i, [a, boxA]] of boxes.entries()) {
    for (const [b, boxB] of boxes.slice(i + 1)) {
      const overlap = boxA.left < boxB.right && boxB.left < boxA.right &&
                      boxA.top < boxB.bottom && boxB.top < boxA.bottom;
      assert.equal(overlap, false, `${a} overlaps ${b}`);
    }
  }
  // Page zoom at 200 % leaves a 1280-pixel screen 640 wide: the window fits.
  await cdp.send("Page.setFontSizes", { fontSizes: { standard: 16 } });
  await page.setViewportSize({ width: 640, height: 360 });
  await openPage();
  assert.equal(await noHorizontalScroll(), true);
});

scenario("the focus is always visible", async () => {
  for (const width of [kDefaultViewport.width, 360]) {
    await page.setViewportSize({ width, height: 740 });
    await openPage();
    await page.click("#command1");  // a result, so that the copy button takes the focus
    await page.focus("#text1");
    // Tab along the focus order, then the arrow keys within the options.
    const keys = ["Tab", "Tab", ...(width === 360 ? ["Tab", "Shift+Tab"] : []), "ArrowDown", "ArrowDown"];
    const expected = ["text1", "command1", "option1", ...(width === 360 ? ["copy", "option1"] : []), "option2",
                      "option3"];
    const seen = [];
    for (const key of [...keys, null]) {
      seen.push(await page.evaluate(() => {
        const style = getComputedStyle(document.activeElement);
        return `${document.activeElement.id || document.activeElement.closest("label")?.id} ` +
               `${style.outlineStyle} ${parseFloat(style.outlineWidth) >= 2}`;
      }));
      if (key) await page.keyboard.press(key);
    }
    assert.deepEqual(seen, expected.map((id) => `${id} solid true`), `${width} px`);
  }
});

function luminance(color) {
  const [r, g, b] = color.match(/[\d.]+/g).slice(0, 3).map((c) => {
    const v = Number(c) / 255;
    return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

scenario("the dark scheme", async () => {
  await page.emulateMedia({ colorScheme: "dark" });
  for (const width of [kDefaultViewport.width, 360]) {
    await page.setViewportSize({ width, height: 740 });
    await openPage();
    const colors = await page.evaluate(() => {
      const window_ = getComputedStyle(document.querySelector(".window"));
      return { background: window_.backgroundColor, text: window_.color };
    });
    assert.ok(luminance(colors.background) < 0.05, `a dark window: ${colors.background}`);
    await page.click("#command1");
    await runAxe(`dark, ${width} px`);
    await page.click("#option4");
    await page.click("#command1");
    const dialog = await page.evaluate(() => getComputedStyle(document.getElementById("failure")).backgroundColor);
    assert.ok(luminance(dialog) < 0.05, `a dark dialog: ${dialog}`);
    await runAxe(`dark dialog, ${width} px`);
  }
});

scenario("high contrast keeps every control and the result visible", async () => {
  await page.emulateMedia({ forcedColors: "active" });
  for (const width of [kDefaultViewport.width, 360]) {
    await page.setViewportSize({ width, height: 740 });
    await openPage();
    await page.click("#command1");
    const hidden = await page.evaluate((ids) => ids.filter((id) => {
      const element = document.getElementById(id);
      const style = getComputedStyle(element);
      const box = element.getBoundingClientRect();
      if (box.width === 0 || style.visibility !== "visible") return true;
      const background = getComputedStyle(document.querySelector(".window")).backgroundColor;
      const bordered = parseFloat(style.borderTopWidth) > 0 && style.borderTopColor !== background;
      return style.color === background && !bordered;
    }), [...kControls.filter((id) => width === 360 || id !== "copy"), "label6", "label5"]);
    assert.deepEqual(hidden, [], `${width} px`);
  }
});

scenario("copying the result", async () => {
  await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: new URL(url).origin });
  const clipboard = () => page.evaluate(() => navigator.clipboard.readText());
  const setClipboard = (text) => page.evaluate((text) => navigator.clipboard.writeText(text), text);
  // Wait for the asynchronous write rather than for a while.
  const clipboardBecomes = (text) =>
    page.waitForFunction(async (text) => (await navigator.clipboard.readText()) === text, text,
                         { timeout: 5000 });
  await setClipboard("kept");
  await page.focus("#command1");
  await page.keyboard.press("Control+c");
  await page.click("#command1");  // a positive signal: the page handled keys since
  assert.equal(await clipboard(), "kept", "no result yet: the clipboard is left alone");

  await page.fill("#text1", "30");
  await page.click("#command1");
  for (const from of ["#command1", "#option1 input", "#text1"]) {
    await setClipboard("");
    await page.focus(from);
    await page.keyboard.press("Control+c");
    await clipboardBecomes(`0${separator}5`);
  }
  await page.focus("#text1");
  await page.keyboard.press("Meta+c");
  await clipboardBecomes(`0${separator}5`);
  // A selection in a field is copied as usual.
  await page.fill("#text1", "12345");
  await page.evaluate(() => document.getElementById("text1").setSelectionRange(1, 3));
  await page.keyboard.press("Control+c");
  await clipboardBecomes("23");
  // The copy button of the one-column layout.
  await page.setViewportSize({ width: 360, height: 740 });
  await setClipboard("");
  await page.click("#copy");
  await clipboardBecomes(`0${separator}5`);
});

// ---- The one-column layout as a phone shows it ----------------------------------

const kPhone = { width: 360, height: 740 };
function contrast(a, b) {
  const [lighter, darker] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (lighter + 0.05) / (darker + 0.05);
}
const centreOf = (selector, tab = page) =>
  tab.$eval(selector, (element) => {
    const box = element.getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  });
// A finger's tap at a point of the viewport (with touch emulation on).
async function tapAt({ x, y }, session = cdp) {
  await session.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y }] });
  await session.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}
const touchScreen = (enabled) => cdp.send("Emulation.setTouchEmulationEnabled", { enabled, maxTouchPoints: 5 });
const computedStyles = (selectors, properties) =>
  page.evaluate(([selectors, properties]) => selectors.map((selector) => {
    const style = getComputedStyle(document.querySelector(selector));
    return Object.fromEntries(properties.map((property) => [property, style[property]]));
  }), [selectors, properties]);

scenario("one column: the live field stands out, the disabled ones look disabled", async () => {
  await page.setViewportSize(kPhone);
  for (const colorScheme of ["light", "dark"]) {
    await page.emulateMedia({ colorScheme });
    await openPage();
    const [live, disabled, window_] = await computedStyles(
      ["#text1", "#text2", ".window"], ["color", "backgroundColor", "borderTopColor"]);
    const backgrounds = contrast(live.backgroundColor, disabled.backgroundColor);
    assert.ok(backgrounds >= 1.5, `${colorScheme}: live and disabled backgrounds ${backgrounds.toFixed(2)}:1`);
    const liveText = contrast(live.color, live.backgroundColor);
    const disabledText = contrast(disabled.color, disabled.backgroundColor);
    assert.ok(liveText >= 4.5, `${colorScheme}: the live field's text ${liveText.toFixed(2)}:1`);
    const edge = contrast(live.borderTopColor, window_.backgroundColor);
    assert.ok(edge >= 3, `${colorScheme}: the live field's border ${edge.toFixed(2)}:1`);
    assert.ok(disabledText <= liveText / 2 && disabledText >= 3,
              `${colorScheme}: disabled text dimmed yet readable: ${disabledText.toFixed(2)}:1 ` +
              `beside the live field's ${liveText.toFixed(2)}:1`);
  }
});

scenario("one column: a tap anywhere on a row selects it and puts the caret in its field", async () => {
  // The text keyboard: "E", "D" and "&H" are numbers too.
  assert.deepEqual(await page.$$eval(".field", (fields) => fields.map((field) =>
    [field.type, field.inputMode, field.getAttribute("autocapitalize"), field.spellcheck])),
                   kOptionNumbers.map(() => ["text", "", "off", false]));
  const rowState = () => page.evaluate(() => ({
    checked: document.querySelector('input[name="function"]:checked').value,
    enabled: [...document.querySelectorAll(".field")].map((field) => !field.disabled),
    focused: document.activeElement.id,
    caret: [document.activeElement.selectionStart, document.activeElement.selectionEnd],
  }));
  const between = async (k) => {
    const { [`option${k}`]: option, [`text${k}`]: field } = await boxesOf([`option${k}`, `text${k}`]);
    return { x: (option.right + field.left) / 2, y: (field.top + field.bottom) / 2 };
  };
  // [where the tap lands, its row]: a disabled field, an option's name, its
  // radio button, the gap between an option and its field.
  const taps = [
    ["field 3", () => centreOf("#text3"), 3],
    ["option 4", () => centreOf("#option4"), 4],
    ["radio button 2", () => centreOf("#option2 input"), 2],
    ["between option 1 and field 1", () => between(1), 1],
  ];
  for (const pointer of ["touch", "mouse"]) {
    await page.setViewportSize(kPhone);
    await touchScreen(pointer === "touch");
    await openPage();
    await page.keyboard.type("30");
    for (const [where, point, k] of taps) {
      const at = await point();
      await (pointer === "touch" ? tapAt(at) : page.mouse.click(at.x, at.y));
      await page.waitForFunction((k) => document.activeElement.id === `text${k}`, k, { timeout: 5000 });
      const caret = k === 1 ? 2 : 0;  // at the end of the text
      assert.deepEqual(await rowState(), { checked: String(k), enabled: kOptionNumbers.map((j) => j === k),
                                           focused: `text${k}`, caret: [caret, caret] },
                       `${pointer}: ${where}`);
    }
    await page.keyboard.type("0");
    assert.equal(await page.inputValue("#text1"), "300", `${pointer}: typed into the tapped field`);
    await page.click("#command1");
    assert.equal(await result(), `-0${separator}87`, `${pointer}: SIN 300`);
  }
  // Keys in the option group stay there.
  await page.focus("#option1 input");
  await page.keyboard.press("ArrowDown");
  assert.deepEqual([await checkedOption(), await focusedId()], ["2", "option2"], "arrow keys");
  // The window's disabled fields take no clicks.
  await touchScreen(false);
  await page.setViewportSize(kDefaultViewport);
  await openPage();
  const field = await centreOf("#text2");
  await page.mouse.click(field.x, field.y);
  assert.deepEqual([await checkedOption(), await enabledFields()], ["1", onlyField(1)], "window");
});

// Each in a tab of its own: once touch emulation has been on in a tab,
// Chromium's answers about hovering there are no longer a mouse's or a finger's.
scenario("one column: hover colours only where the device hovers", async () => {
  const background = (tab) => tab.$eval("#command1", (button) => getComputedStyle(button).backgroundColor);
  const hovers = (tab) => tab.evaluate(() => matchMedia("(hover: hover)").matches);
  async function openTab(colorScheme, touch) {
    const tab = await context.newPage();
    const session = await context.newCDPSession(tab);
    if (touch) await session.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
    await tab.setViewportSize(kPhone);
    await tab.emulateMedia({ colorScheme });
    await tab.goto(url);
    await tab.waitForSelector("html[data-ready=true]");
    return { tab, session };
  }
  for (const colorScheme of ["light", "dark"]) {
    const mouse = await openTab(colorScheme, false);
    assert.equal(await hovers(mouse.tab), true, "a mouse");
    const rest = await background(mouse.tab);
    await mouse.tab.hover("#command1");
    assert.notEqual(await background(mouse.tab), rest, `${colorScheme}: OBLICZ under a mouse`);
    await mouse.tab.close();

    const finger = await openTab(colorScheme, true);
    assert.equal(await hovers(finger.tab), false, "a touch screen");
    await tapAt(await centreOf("#command1", finger.tab), finger.session);
    await finger.tab.waitForFunction(() => document.activeElement.id === "command1" &&
                                           !document.activeElement.matches(":active"), null, { timeout: 5000 });
    assert.equal(await background(finger.tab), rest, `${colorScheme}: OBLICZ after a tap`);
    await finger.tab.close();
  }
});

scenario("one column: Kopiuj is a button like OBLICZ, and the result the largest text", async () => {
  await page.setViewportSize(kPhone);
  for (const colorScheme of ["light", "dark"]) {
    await page.emulateMedia({ colorScheme });
    await openPage();
    await page.fill("#text1", "30");
    await page.focus("#command1");
    await page.keyboard.press("Enter");
    await page.mouse.move(0, 0);  // hovering over neither button
    const [command, copy] = await computedStyles(["#command1", "#copy"], [
      "backgroundColor", "color", "borderTopColor", "borderTopStyle", "borderTopWidth", "borderTopLeftRadius",
      "fontFamily", "fontSize", "fontWeight"]);
    assert.deepEqual(copy, command, colorScheme);
    const { copy: box } = await boxesOf(["copy"]);
    assert.ok(box.width >= 44 && box.height >= 44, `Kopiuj is ${box.width}x${box.height}`);
    // Of every text drawn on the screen, the result's is the largest.
    const sizes = await page.evaluate(() => {
      const sizes = {};
      for (const element of document.querySelectorAll("body *")) {
        const box = element.getBoundingClientRect();
        const ownText = [...element.childNodes].some((node) => node.nodeType === Node.TEXT_NODE &&
                                                                node.textContent.trim() !== "");
        if (ownText && box.width > 1 && box.height > 1) {
          sizes[element.id || element.className || element.tagName] = parseFloat(getComputedStyle(element).fontSize);
        }
      }
      return sizes;
    });
    const { label5: resultSize, ...others } = sizes;
    const larger = Object.entries(others).filter(([, size]) => size >= resultSize);
    assert.deepEqual(larger, [], `${colorScheme}: text as large as the result's ${resultSize} px`);
  }
});

scenario("one column: no title bar, the heading kept for screen readers", async () => {
  await page.setViewportSize(kPhone);
  await openPage();
  const shown = await page.evaluate(() => {
    const caption = document.querySelector(".caption").getBoundingClientRect();
    const window_ = document.querySelector(".window").getBoundingClientRect();
    const client = document.querySelector(".client").getBoundingClientRect();
    return { captionHidden: caption.width <= 1 && caption.height <= 1, controlsAtTop: client.top === window_.top };
  });
  assert.deepEqual(shown, { captionHidden: true, controlsAtTop: true });
  const { nodes } = await cdp.send("Accessibility.getFullAXTree");
  const headings = nodes.filter((node) => !node.ignored && node.role?.value === "heading")
                        .map((node) => [node.name?.value, node.properties?.find((p) => p.name === "level")?.value.value]);
  assert.deepEqual(headings, [[face.caption, 1]], "the page's one heading");
  // The window keeps its title bar.
  await page.setViewportSize(kDefaultViewport);
  const caption = await page.$eval(".caption", (caption) => caption.getBoundingClientRect().height);
  assert.ok(caption >= 20, `the window's title bar is ${caption} px high`);
  // In the dark scheme its icon is drawn on a dark ground, not on a white square.
  await page.emulateMedia({ colorScheme: "dark" });
  const drawn = await page.locator(".caption svg").screenshot();
  const ground = await page.evaluate(async (base64) => {
    const png = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const image = await createImageBitmap(new Blob([png], { type: "image/png" }));
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext("2d");
    context.drawImage(image, 0, 0);
    const { data } = context.getImageData(0, 0, image.width, image.height);
    const counts = new Map();  // the most common colour is the ground
    for (let i = 0; i < data.length; i += 4) {
      const colour = `rgb(${data[i]}, ${data[i + 1]}, ${data[i + 2]})`;
      counts.set(colour, (counts.get(colour) ?? 0) + 1);
    }
    return [...counts].sort((a, b) => b[1] - a[1])[0][0];
  }, drawn.toString("base64"));
  assert.ok(luminance(ground) < 0.2, `dark: the icon's ground is ${ground}`);
});

// ---- One function, every result heard and seen ----------------------------------

// The golden cotangent computed, then away and Back, or a reload: in Chromium
// each is a new start (the server says no-store, so the page is not kept whole,
// and the browser restores no control: autocomplete="off"), with the first
// option ticked, its field alone live, empty and focused, no result, and the
// compute button computing that option's function.
for (const how of ["Back", "reload"]) {
  scenario(`after CTG, ${how}: a new start, the first option ticked and computed`, async () => {
    const evaluate = evaluateIn(page);
    const [ctg, sin] = [goldenOption("Ctg"), goldenOption("Sin")];
    await page.click(await optionByCaption(evaluate, ctg.caption));
    await page.fill(await liveField(evaluate), ctg.angle);
    await page.click("#command1");
    assert.equal(await result(), goldenResult(ctg, separator));
    if (how === "Back") {
      await page.goto("about:blank");
      await page.goBack();
    } else {
      await page.reload();
    }
    await page.waitForSelector("html[data-ready=true]");
    const type = await page.evaluate(() => performance.getEntriesByType("navigation")[0].type);
    assert.equal(type, { Back: "back_forward", reload: "reload" }[how]);
    const k = numberOf(await optionByCaption(evaluate, sin.caption));
    const { ready, loading, notice, ...state } = await page.evaluate(shownState);
    assert.deepEqual(state, { checked: [String(k)], enabled: onlyField(k), values: kOptionNumbers.map(() => ""),
                              result: "", focused: `text${k}` }, `${how}: the page's one state`);
    await page.fill(await liveField(evaluate), sin.angle);
    await page.click("#command1");
    assert.equal(await result(), goldenResult(sin, separator), `${sin.caption} ${sin.angle} after ${how}`);
  });
}

scenario("the same result twice is announced twice", async () => {
  const heard = () => page.evaluate(() => window.veskHeard);
  await page.evaluate(() => {
    window.veskHeard = [];
    new MutationObserver(() => window.veskHeard.push(document.getElementById("announcement").textContent))
      .observe(document.getElementById("announcement"), { childList: true, characterData: true, subtree: true });
  });
  await page.fill("#text1", "30");
  await page.click("#command1");
  await page.click("#option2");
  await page.fill("#text2", "60");
  await page.click("#command1");
  await page.click("#command1");
  // A live region is spoken when its text changes: each compute must change it,
  // and each time it reads the heading and 0,5.
  const said = await heard();
  assert.equal(said.length, 3, `one change for each OBLICZ: ${JSON.stringify(said)}`);
  for (const [i, text] of said.entries()) {
    assert.equal(text.trim(), `${face.heading} 0${separator}5`);
    if (i > 0) assert.notEqual(text, said[i - 1], `OBLICZ ${i + 1} changes the spoken text`);
  }
  // A failure is the dialog's to say; the result stays, unannounced.
  await page.click("#option4");
  await page.fill("#text4", "");
  await page.click("#command1");
  await failureDialog();
  assert.equal((await heard()).length, 3);
});

// Where the result is: whole in the visual viewport (what the user sees),
// whole in the layout viewport, and how far the page is scrolled.
const resultPlace = () => page.evaluate(() => {
  const box = document.getElementById("label5").getBoundingClientRect();
  const view = window.visualViewport;
  return { visual: box.top >= view.offsetTop && box.bottom <= view.offsetTop + view.height &&
                   box.left >= view.offsetLeft && box.right <= view.offsetLeft + view.width,
           layout: box.top >= 0 && box.bottom <= innerHeight && box.left >= 0 && box.right <= innerWidth,
           scrollY: window.scrollY };
});

scenario("the result in view after OBLICZ: a phone sideways, 400 % zoom, and no jump when in view", async () => {
  // [what, viewport, touch]: 400 % of a 1280x1024 screen is 320x256.
  for (const [what, viewport, touch] of [["640x360, touch", { width: 640, height: 360 }, true],
                                          ["740x360, touch", { width: 740, height: 360 }, true],
                                          ["400 % zoom", { width: 320, height: 256 }, false]]) {
    await page.setViewportSize(viewport);
    await touchScreen(touch);
    await openPage();
    await page.fill("#text1", "30");
    // Pressed from the keyboard: a click of the test's would scroll by itself.
    await page.focus("#command1");
    await page.keyboard.press("Enter");
    assert.equal(await result(), `0${separator}5`, what);
    assert.equal((await resultPlace()).visual, true, `${what}: the result in view`);
  }
  await touchScreen(false);
  await page.setViewportSize({ width: 360, height: 740 });
  await openPage();
  await page.evaluate(() => window.scrollTo(0, 10));
  const before = await resultPlace();
  await page.fill("#text1", "30");
  await page.focus("#command1");
  await page.keyboard.press("Enter");
  const after = await resultPlace();
  assert.deepEqual([before.visual, after.visual, after.scrollY], [true, true, before.scrollY], "no jump when in view");
});

// Pinch-zoomed and panned to the far corner (as a user does, with the
// wheel), the result lies inside the layout viewport but out of the visual
// one, which alone the user sees: the compute button brings it into sight.
scenario("the result in view after OBLICZ: pinch-zoomed and panned away", async () => {
  await page.fill("#text1", "30");  // first: typing brings its field into view
  await cdp.send("Emulation.setPageScaleFactor", { pageScaleFactor: 2 });
  await page.mouse.move(kDefaultViewport.width / 2, kDefaultViewport.height / 2);
  await page.mouse.wheel(kDefaultViewport.width, kDefaultViewport.height);
  // Zoomed in twice, the visual viewport in the layout viewport's far corner.
  await page.waitForFunction(() => {
    const view = window.visualViewport;
    return view.scale === 2 && Math.round(view.offsetLeft + view.width) >= innerWidth - 1 &&
           Math.round(view.offsetTop + view.height) >= innerHeight - 1;
  }, null, { timeout: 5000 });
  const { visual, layout } = await resultPlace();
  assert.deepEqual({ visual, layout }, { visual: false, layout: true }, "panned away from the result");
  await page.evaluate(() => document.getElementById("command1").focus({ preventScroll: true }));
  await page.keyboard.press("Enter");
  assert.equal(await result(), `0${separator}5`);
  assert.equal((await resultPlace()).visual, true, "the result in the visual viewport");
});

// The keypad's decimal key where the keyboard layout gives it "," (Polish),
// sent as Chromium's input sends a real key: a period in the field. The main
// keyboard's comma stays a comma, and the same key with Num Lock off
// (Delete) deletes.
scenario("the keypad's decimal key types a period", async () => {
  const kKeys = {
    keypadComma: { key: ",", code: "NumpadDecimal", text: ",", windowsVirtualKeyCode: 110, location: 3 },
    comma: { key: ",", code: "Comma", text: ",", windowsVirtualKeyCode: 188, location: 0 },
    keypadDelete: { key: "Delete", code: "NumpadDecimal", windowsVirtualKeyCode: 46, location: 3 },
  };
  const press = async ({ text, ...key }) => {
    await cdp.send("Input.dispatchKeyEvent", { type: text ? "keyDown" : "rawKeyDown", text, unmodifiedText: text,
                                               nativeVirtualKeyCode: key.windowsVirtualKeyCode, ...key });
    await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", nativeVirtualKeyCode: key.windowsVirtualKeyCode, ...key });
  };
  // [key after "30", then "5": the field, the result]
  for (const [name, field, shown] of [["keypadComma", "30.5", `0${separator}51`], ["comma", "30,5", `0${separator}5`]]) {
    await page.fill("#text1", "30");
    await press(kKeys[name]);
    await page.keyboard.type("5");
    assert.equal(await page.inputValue("#text1"), field, name);
    await page.click("#command1");
    assert.equal(await result(), shown, name);
  }
  await page.focus("#text1");
  await page.evaluate(() => document.getElementById("text1").setSelectionRange(2, 2));
  await press(kKeys.keypadDelete);
  assert.equal(await page.inputValue("#text1"), "305", "Num Lock off: Delete");
});

if (language === "pl") {
  // The page caught before it is ready, the same way on every run: served
  // from an origin of its own (no service worker answers there), with the
  // files that `pattern` matches held back at the server until the test
  // releases them; watched (watchStart) from its first script on.
  async function withHeldStart(pattern, { afterBytes = 0, viewport = kDefaultViewport, touch = false, clock = false,
                                          scripts = true } = {}, body) {
    const server = await serveSite(siteDir);
    const held = server.hold(pattern, { afterBytes });
    const tab = await context.newPage();
    const errors = [];
    tab.on("pageerror", (error) => errors.push(String(error)));
    try {
      const session = await context.newCDPSession(tab);
      await tab.setViewportSize(viewport);
      if (touch) await session.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
      if (clock) await tab.clock.install();
      await tab.addInitScript(watchStart);
      await tab.goto(server.url, { waitUntil: "commit" });
      await held.requested;
      if (scripts) await tab.waitForFunction(scriptsRun);
      await body({ tab, held, session, evaluate: evaluateIn(tab), seen: () => tab.evaluate(() => window.veskSeen) });
      assert.deepEqual(errors, [], "errors thrown in the page");
      assert.deepEqual(server.cspReports, [], "Content-Security-Policy violations");
    } finally {
      held.release();
      await tab.close();
      await server.close();
    }
  }
  // Where the focus was when the page became ready, and a frame later.
  const focusAtReady = async (start) => {
    await start.tab.waitForFunction(() => window.veskSeen.focusAtReady.length === 2);
    return (await start.seen()).focusAtReady;
  };

  // Before the module is ready the form already works as one calculator: a tick
  // makes its field the only live one (the focus stays on the option, as a
  // click does later), and the compute button, pressed twice, computes once,
  // when the page is ready, with what the form holds then.
  scenario("before ready: a tick, its field and OBLICZ, computed once when ready", async () => {
    await withHeldStart(/\.wasm$/, {}, async (start) => {
      const { tab, evaluate } = start;
      const cos = goldenOption("Cos");
      const option = await optionByCaption(evaluate, cos.caption);
      const k = numberOf(option);
      await tab.click(option);
      const ticked = await tab.evaluate(shownState);
      assert.deepEqual([ticked.ready, ticked.checked, ticked.enabled, ticked.focused],
                       [false, [String(k)], onlyField(k), `option${k}`], "a tick before ready");
      await tab.fill(await liveField(evaluate), cos.angle);
      const compute = await buttonByText(evaluate, golden.compute);
      await tab.click(compute);
      await tab.click(compute);
      const waiting = await tab.evaluate(shownState);
      assert.deepEqual([waiting.ready, waiting.result, waiting.loading, waiting.notice], [false, "", true, false],
                       "OBLICZ before ready: said to be loading");
      start.held.release();
      await tab.waitForSelector("html[data-ready=true]");
      assert.equal(await tab.textContent("#label5"), goldenResult(cos, ","), `${cos.caption} ${cos.angle}`);
      assert.deepEqual(await focusAtReady(start), ["command1", "command1"]);
      const { heard, notices } = await start.seen();
      assert.deepEqual(heard, [`${golden.heading} ${goldenResult(cos, ",")}`], "announced once");
      assert.equal(notices, 0);
      assert.equal((await tab.evaluate(shownState)).loading, false, "the loading text gone");
    });
  });

  // Typed before ready, into the field that has the focus from the first
  // paint: the focus stays there at ready.
  scenario("before ready: typed into the first field, which keeps the focus", async () => {
    await withHeldStart(/\.wasm$/, {}, async (start) => {
      const { tab, evaluate } = start;
      const sin = goldenOption("Sin");
      const k = numberOf(await optionByCaption(evaluate, sin.caption));
      assert.equal((await tab.evaluate(shownState)).focused, `text${k}`, "the focus from the first paint");
      await tab.keyboard.type(sin.angle);
      start.held.release();
      await tab.waitForSelector("html[data-ready=true]");
      assert.deepEqual(await focusAtReady(start), [`text${k}`, `text${k}`]);
      await tab.click(await buttonByText(evaluate, golden.compute));
      assert.equal(await tab.textContent("#label5"), goldenResult(sin, ","), `${sin.caption} ${sin.angle}`);
    });
  });

  // Typed into the first field, and meanwhile another option ticked with no
  // event, as a browser restores one: at ready the page takes that option,
  // and the focus goes from the field it disables to the live one, never to
  // the page.
  scenario("before ready: an option ticked unseen, the focus handed to its field at ready", async () => {
    await withHeldStart(/\.wasm$/, {}, async (start) => {
      const { tab, evaluate } = start;
      const [sin, tg] = [goldenOption("Sin"), goldenOption("Tg")];
      const first = numberOf(await optionByCaption(evaluate, sin.caption));
      const k = numberOf(await optionByCaption(evaluate, tg.caption));
      await tab.keyboard.type(tg.angle);
      await tab.evaluate((k) => (document.querySelector(`#option${k} input`).checked = true), k);
      start.held.release();
      await tab.waitForSelector("html[data-ready=true]");
      assert.deepEqual(await focusAtReady(start), [`text${k}`, `text${k}`], "the focus at ready");
      const ready = await tab.evaluate(shownState);
      assert.deepEqual([ready.checked, ready.enabled, ready.values[first - 1]], [[String(k)], onlyField(k), tg.angle]);
      await tab.keyboard.type(tg.angle);
      await tab.click(await buttonByText(evaluate, golden.compute));
      assert.equal(await tab.textContent("#label5"), goldenResult(tg, ","), `${tg.caption} ${tg.angle}`);
    });
  });

  // On a phone before ready: a tap on a row's disabled field selects its
  // option and puts the caret there, so what the user types goes into it.
  scenario("before ready, one column: a tap on a row, then typing, goes into its field", async () => {
    await withHeldStart(/\.wasm$/, { viewport: kPhone, touch: true }, async (start) => {
      const { tab, evaluate } = start;
      const ctg = goldenOption("Ctg");
      const k = numberOf(await optionByCaption(evaluate, ctg.caption));
      await tapAt(await centreOf(`#text${k}`, tab), start.session);
      await tab.keyboard.type(ctg.angle);
      const typed = await tab.evaluate(shownState);
      assert.deepEqual([typed.ready, typed.checked, typed.enabled, typed.focused, typed.values[k - 1]],
                       [false, [String(k)], onlyField(k), `text${k}`, ctg.angle], "a tap before ready");
      await tapAt(await centreOf(await buttonByText(evaluate, golden.compute), tab), start.session);
      start.held.release();
      await tab.waitForSelector("html[data-ready=true]");
      assert.equal(await tab.textContent("#label5"), goldenResult(ctg, ","), `${ctg.caption} ${ctg.angle}`);
      assert.ok(!(await focusAtReady(start)).includes("BODY"), "the focus never on the page");
    });
  });

  // The start script itself slow to come: the style sheet alone says the
  // page is loading; no notice, ever.
  scenario("a start script slow to come: said to be loading, no notice", async () => {
    await withHeldStart(/\/start\.[0-9a-f]{8}\.js$/, { scripts: false }, async (start) => {
      const { tab } = start;
      await tab.waitForFunction(shownState, { loading: true }, { timeout: 10_000 });
      const waiting = await tab.evaluate(shownState);
      assert.deepEqual([waiting.ready, waiting.loading, waiting.notice], [false, true, false], "said to be loading");
      start.held.release();
      await tab.waitForSelector("html[data-ready=true]");
      const ready = await tab.evaluate(shownState);
      assert.deepEqual([ready.loading, ready.notice, (await start.seen()).notices], [false, false, 0]);
    });
  });

  // The module's download stalls part-way for 12 s (the page's clock run
  // ahead, not waited for): a wait, said as loading, with no advice to
  // refresh; when the bytes come, the page is ready and computes.
  scenario("a download stalled for 12 s: a wait, never a refresh notice", async () => {
    await withHeldStart(/\.wasm$/, { afterBytes: 1000, clock: true }, async (start) => {
      const { tab, evaluate } = start;
      await tab.waitForFunction(shownState, { loading: true }, { timeout: 10_000 });
      await tab.clock.fastForward(12_000);
      const stalled = await tab.evaluate(shownState);
      assert.deepEqual([stalled.ready, stalled.loading, stalled.notice, (await start.seen()).notices],
                       [false, true, false, 0], "12 s into the stall");
      start.held.release();
      await tab.waitForSelector("html[data-ready=true]");
      assert.equal((await start.seen()).notices, 0, "a notice shown");
      const sin = goldenOption("Sin");
      await tab.fill(await liveField(evaluate), sin.angle);
      await tab.click(await buttonByText(evaluate, golden.compute));
      assert.equal(await tab.textContent("#label5"), goldenResult(sin, ","));
    });
  });

  // About 32 kbit/s: the start takes many seconds, and is never called failed.
  scenario("a slow link: ready in the end, no failure notice on the way", async () => {
    const slow = await openSiteInChromium(siteDir, { locale });
    try {
      await slow.page.addInitScript(() => {
        window.veskNoticeShown = false;
        new MutationObserver(() => {
          const notice = document.getElementById("start-failed");
          if (notice && !notice.hidden) window.veskNoticeShown = true;
        }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ["hidden"] });
      });
      await slow.cdp.send("Network.enable");
      await slow.cdp.send("Network.emulateNetworkConditions",
                          { offline: false, latency: 300, downloadThroughput: 4_000, uploadThroughput: 4_000 });
      const started = Date.now();
      await slow.page.goto(slow.url, { waitUntil: "commit" });
      await slow.page.waitForSelector("html[data-ready=true]", { timeout: 90_000 });
      console.log(`     ready after ${Date.now() - started} ms at 32 kbit/s`);
      assert.equal(await slow.page.evaluate(() => window.veskNoticeShown), false, "the failure notice shown");
      await slow.page.fill("#text1", "30");
      await slow.page.click("#command1");
      assert.equal(await slow.page.textContent("#label5"), "0,5");
      assert.deepEqual(slow.pageErrors, []);
    } finally {
      await slow.close();
    }
  });

  // Whatever the browser reports as its languages, the page starts and
  // computes; where no separator can be learned it writes a period.
  scenario("any language the browser reports", async () => {
    for (const [languages, expected] of [
      [["not a language tag!"], "."],
      [[], "."],
      [["", "x"], "."],
      [["zz-ZZ"], "."],
      [["", "pl-PL"], ","],
      [["de-DE"], ","],
      [["en-GB", "pl"], "."],
    ]) {
      const probe = await context.newPage();
      await probe.addInitScript((languages) => {
        Object.defineProperty(Navigator.prototype, "languages", { get: () => languages });
        Object.defineProperty(Navigator.prototype, "language", { get: () => languages[0] });
      }, languages);
      const errors = [];
      probe.on("pageerror", (error) => errors.push(String(error)));
      await probe.goto(url);
      await probe.waitForSelector("html[data-ready=true]", { timeout: 5000 });
      await probe.fill("#text1", "30");
      await probe.click("#command1");
      assert.equal(await probe.textContent("#label5"), `0${expected}5`, JSON.stringify(languages));
      assert.deepEqual(errors, [], JSON.stringify(languages));
      await probe.close();
    }
  });
}

const chosen = process.env.VESK_SCENARIOS ? new RegExp(process.env.VESK_SCENARIOS) : null;
const run = scenarios.filter(({ name }) => !chosen || chosen.test(name));
let failed = 0;
try {
  for (const { name, body } of run) {
    // Each scenario answers for the errors thrown while it ran, and only those.
    pageErrors.length = 0;
    await resetEmulation();
    await openPage();
    try {
      await body();
      assert.deepEqual(pageErrors, [], "errors thrown in the page");
      console.log(`ok   ${language}: ${name}`);
    } catch (error) {
      ++failed;
      console.log(`FAIL ${language}: ${name}\n${error.stack}`);
    }
  }
  // Nothing the page did broke its Content-Security-Policy.
  assert.deepEqual(site.server.cspReports, [], "Content-Security-Policy violations");
} catch (error) {
  ++failed;
  console.log(`FAIL ${language}: ${error.stack}`);
} finally {
  await site.close();
}
console.log(`${run.length - failed} of ${run.length} scenarios passed in ${language}`);
process.exit(failed === 0 ? 0 : 1);
