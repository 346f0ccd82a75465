// SPDX-License-Identifier: MIT
// What users read, from the golden copy written out by hand
// (tests/golden/what_users_read.json), and the page's controls found by what
// they read: an option by its visible caption, a button by its text. A
// caption, a text or a function that changes in src/form/face.json and not
// in the golden copy fails the page's tests with both texts named.
// Each finder takes the engine's `evaluate(fn, arg)` and returns a selector.
import { readFileSync } from "node:fs";

export const golden = JSON.parse(readFileSync(new URL("../golden/what_users_read.json", import.meta.url), "utf8"));
// The golden row of the option that computes `func` ("Sin", "Cos", ...).
export const goldenOption = (func) => golden.options.find((option) => option.function === func);
// A golden result (pl_PL) as the page writes it with `separator`.
export const goldenResult = (row, separator) => row.result.replace(",", separator);

const quoted = (texts) => texts.map((text) => `"${text}"`).join(", ");

// The option whose visible caption is `caption`.
export async function optionByCaption(evaluate, caption) {
  const { found, shown } = await evaluate((caption) => {
    const labels = [...document.querySelectorAll(".options label")];
    const shown = labels.map((label) => label.innerText.trim());
    return { found: labels[shown.indexOf(caption)]?.id ?? null, shown };
  }, caption);
  if (!found) {
    throw new Error(`no option reads "${caption}" (the golden copy); the page's options read ${quoted(shown)}, ` +
                    `the golden copy's ${quoted(golden.options.map((option) => option.caption))}`);
  }
  return `#${found}`;
}

// The option's number (from 1) of a selector a finder gave ("#option2").
export const numberOf = (selector) => Number(selector.match(/\d+$/)[0]);

// The button that reads `text`.
export async function buttonByText(evaluate, text) {
  const { found, shown } = await evaluate((text) => {
    const buttons = [...document.querySelectorAll("button")].filter((button) => button.offsetParent !== null);
    const shown = buttons.map((button) => button.innerText.trim());
    return { found: buttons[shown.indexOf(text)]?.id ?? null, shown };
  }, text);
  if (!found) throw new Error(`no button reads "${text}" (the golden copy); the page's buttons read ${quoted(shown)}`);
  return `#${found}`;
}

// The one field that takes input.
export async function liveField(evaluate) {
  const live = await evaluate(() => [...document.querySelectorAll(".field")].filter((f) => !f.disabled).map((f) => f.id));
  if (live.length !== 1) throw new Error(`one field should take input; these do: ${live.join(", ") || "none"}`);
  return `#${live[0]}`;
}

// Why a golden computation gave `shown`: the caption, its angle and the two
// results, and the options' captions beside the golden copy's.
export async function goldenMismatch(evaluate, row, shown, separator) {
  const captions = await evaluate(() => [...document.querySelectorAll(".options label")].map((l) => l.innerText.trim()));
  return `"${row.caption}" of ${row.angle} gave "${shown}", the golden copy's ${row.function} ` +
         `"${goldenResult(row, separator)}"; the page's options read ${quoted(captions)}, the golden copy's ` +
         `${quoted(golden.options.map((option) => option.caption))}`;
}
