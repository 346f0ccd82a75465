// The page in headless Chromium (the system's own, never a downloaded one),
// in one browser language: the desktop window's scenarios and axe-core.
// Usage: node browser_test.mjs SITE_DIR pl|en   (VESK_CHROMIUM: the browser)
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { openSiteInChromium } from "./site_in_chromium.mjs";

const [siteDir, language] = process.argv.slice(2);
const locale = { pl: "pl-PL", en: "en-US" }[language];
assert.ok(siteDir && locale, "usage: node browser_test.mjs SITE_DIR pl|en");
const separator = language === "pl" ? "," : ".";
const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

const site = await openSiteInChromium(siteDir, { locale });
const { url, context } = site;
const page = context.pages()[0] ?? (await context.newPage());
const pageErrors = [];
page.on("pageerror", (error) => pageErrors.push(String(error)));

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
  assert.equal(await page.title(), "Vesk SIN COS TG CTG");
  assert.equal((await page.textContent("h1")).trim(), "Vesk SIN COS TG CTG");
  assert.equal(await page.getAttribute("html", "lang"), "pl");
  assert.equal(await page.getAttribute('link[rel="icon"]', "href"), "icon.svg");
  assert.equal(await checkedOption(), "1");
  assert.deepEqual(await enabledFields(), [true, false, false, false]);
  assert.equal(await focusedId(), "text1");
  assert.equal(await page.textContent("#label6"), "WYNIK");
  assert.equal(await result(), "");
  // Places and sizes of the window, in pixels (twips / 15).
  const boxes = await page.evaluate(() => {
    const client = document.querySelector(".client").getBoundingClientRect();
    const box = (id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return [r.left - client.left, r.top - client.top, r.width, r.height].map(Math.round);
    };
    return { client: [client.width, client.height].map(Math.round),
             ...Object.fromEntries(["option1", "option4", "text1", "text4", "command1", "label6"]
                                     .map((id) => [id, box(id)])),
             label5: box("label5").slice(0, 2) };
  });
  assert.deepEqual(boxes, {
    client: [515, 303], option1: [56, 56, 65, 17], option4: [56, 128, 57, 17],
    text1: [128, 56, 41, 19], text4: [128, 128, 41, 19], command1: [80, 184, 161, 49],
    label6: [328, 72, 89, 49], label5: [312, 136],
  });
  const fonts = await page.$$eval("#label5, #label6", (labels) =>
    labels.map((label) => [getComputedStyle(label).fontFamily, getComputedStyle(label).fontWeight]));
  for (const [family, weight] of fonts) {
    assert.match(family, /^Arial, "Liberation Sans"/);
    assert.equal(weight, "700");
  }
  assert.equal(await page.getAttribute("#text1", "aria-label"), "Kąt dla SIN w stopniach");
  assert.equal(await page.getAttribute("#text4", "aria-label"), "Kąt dla CTG w stopniach");
  assert.equal(await page.getAttribute("#label5", "aria-live"), "polite");
  assert.equal(await page.getAttribute("#label5", "aria-labelledby"), "label6");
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
  assert.deepEqual(await enabledFields(), [false, true, false, false]);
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
  assert.deepEqual(await enabledFields(), [false, false, true, false]);
  await page.keyboard.press("ArrowUp");
  assert.equal(await checkedOption(), "2");
  assert.deepEqual(await enabledFields(), [false, true, false, false]);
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

for (const [name, option, text, message] of [
  ["division by zero", 4, "", "Dzielenie przez zero."],
  ["overflow", 1, "1E309", "Przepełnienie."],
]) {
  scenario(`failure: ${name}`, async () => {
    await page.fill("#text1", "60");
    await page.click("#option3");
    await page.fill("#text3", "60");
    await page.click("#command1");
    assert.equal(await result(), `1${separator}73`);
    await page.click(`#option${option}`);
    await page.fill(`#text${option}`, text);
    await page.click("#command1");
    const dialog = await failureDialog();
    assert.equal(await dialog.getAttribute("role"), "alertdialog");
    assert.equal(await page.textContent("#failure-title"), "Vesk SIN COS TG CTG");
    assert.equal(await page.textContent("#failure-message"), message);
    assert.equal(await result(), `1${separator}73`, "the result stays as it was");
    assert.equal(await page.inputValue(`#text${option}`), text);
    assert.equal(await page.inputValue("#text3"), "60");
    await runAxe(`the ${name} dialog`);
    // Modal: the page under the dialog takes no clicks.
    await assert.rejects(page.click("#option2", { timeout: 500 }));
    await page.click("#failure-ok");
    assert.equal(await dialog.evaluate((d) => d.open), false);
    await page.click("#option2");
    await page.fill("#text2", "60");
    await page.click("#command1");
    assert.equal(await result(), `0${separator}5`, "the page keeps working");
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
    const fit = await page.evaluate(() => {
      const label = document.getElementById("label5");
      const client = document.querySelector(".client").getBoundingClientRect();
      const box = label.getBoundingClientRect();
      return { whole: label.scrollWidth <= label.clientWidth,
               inside: box.right <= client.right, left: box.left - client.left,
               fontPx: parseFloat(getComputedStyle(label).fontSize) };
    });
    assert.deepEqual([fit.whole, fit.inside, Math.round(fit.left)], [true, true, 312], shown);
    assert.ok(fit.fontPx >= 10, `readable size for ${shown}: ${fit.fontPx}px`);
  }
});

let failed = 0;
try {
  for (const { name, body } of scenarios) {
    await openPage();
    try {
      await body();
      assert.deepEqual(pageErrors, []);
      console.log(`ok   ${language}: ${name}`);
    } catch (error) {
      ++failed;
      console.log(`FAIL ${language}: ${name}\n${error.stack}`);
    }
  }
} finally {
  await site.close();
}
console.log(`${scenarios.length - failed} of ${scenarios.length} scenarios passed in ${language}`);
process.exit(failed === 0 ? 0 : 1);
