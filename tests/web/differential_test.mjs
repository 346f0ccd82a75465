// SPDX-License-Identifier: MIT
// Random angle texts through the native core and through vesk.wasm under
// Node's WASI: the result texts and failure kinds must be identical.
// Usage: node differential_test.mjs REFERENCE_PROGRAM VESK_WASM [COUNT]
// VESK_SEED repeats a run; the seed is printed either way.
import { spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { WASI } from "node:wasi";

const [referenceProgram, wasmPath, countText = "10000"] = process.argv.slice(2);
const count = Number(countText);
const seed = Number(process.env.VESK_SEED ?? Math.floor(Math.random() * 2 ** 32));
console.log(`seed ${seed} (VESK_SEED=${seed} repeats this run), ${count} texts`);

// mulberry32: small, seeded, good enough to spread the cases.
let state = seed >>> 0;
function random() {
  state = (state + 0x6d2b79f5) >>> 0;
  let t = state;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
const pick = (items) => items[Math.floor(random() * items.length)];
const digits = (alphabet, max) => {
  let text = "";
  for (let n = 1 + Math.floor(random() * max); n > 0; --n) text += pick(alphabet);
  return text;
};

const kDecimal = "0123456789";
const kPieces = [
  () => pick(["", "", "+", "-", "- ", "+-"]),
  () => digits(kDecimal, pick([1, 3, 8, 17, 25, 400])),
  () => "." + digits(kDecimal, pick([1, 2, 6, 20])),
  () => pick(["E", "e", "D", "d"]) + pick(["", "+", "-", " - "]) + digits(kDecimal, pick([1, 2, 3, 4])),
  () => pick(["&H", "&h", "&O", "&o", "&"]) + digits("0123456789abcdefABCDEFxz", pick([1, 4, 8, 9])),
  () => pick([" ", "\t", "\n", "  "]),
  () => pick(["abc", ",5", "%", "€", "ą", "1.2.3", ".", "E", "&", "x", "\u00a0", "0x1p3", "inf", "nan"]),
  () => pick(["1E308", "1E309", "5.72E307", "5.73E307", "1E-300", "1E-307", "3E-310", "90", "180", "360"]),
];
function randomText() {
  let text = "";
  for (let n = Math.floor(random() * 5); n > 0; --n) text += pick(kPieces)();
  return text;
}

// Every option of the form, as many as the module has.
const wasi = new WASI({ version: "preview1", args: [], env: {} });
const module = new WebAssembly.Module(readFileSync(wasmPath));
const instance = new WebAssembly.Instance(module, { wasi_snapshot_preview1: wasi.wasiImport });
wasi.initialize(instance);
const form = instance.exports;
const optionCount = form.vesk_option_count();

const cases = [];
for (let i = 0; i < count; ++i) cases.push({ option: 1 + Math.floor(random() * optionCount), text: randomText() });

const encoder = new TextEncoder();
const input = cases
  .map(({ option, text }) => `${option} ${Buffer.from(encoder.encode(text)).toString("hex")}`)
  .join("\n");
const native = spawnSync(referenceProgram, { input: input + "\n", maxBuffer: 1 << 28 });
if (native.status !== 0) throw new Error(`reference program failed: ${native.stderr}`);
const nativeLines = native.stdout.toString("utf8").split("\n");

const memory = () => new Uint8Array(form.memory.buffer);
const utf8 = (at, length) => new TextDecoder().decode(memory().slice(at, at + length));
form.vesk_load();

let differences = 0;
cases.forEach(({ option, text }, i) => {
  const bytes = encoder.encode(text);
  memory().set(bytes, form.vesk_reserve_text(bytes.length));
  form.vesk_select_option(option);
  form.vesk_set_field_text(option);
  const wasmLine = form.vesk_compute() === 0
    ? "= " + utf8(form.vesk_result_text(), form.vesk_result_length())
    : "! " + utf8(form.vesk_failure_message(), form.vesk_failure_message_length());
  if (wasmLine !== nativeLines[i]) {
    if (++differences <= 10) {
      console.log(`option ${option}, text ${JSON.stringify(text)}: native "${nativeLines[i]}", wasm "${wasmLine}"`);
    }
  }
});
const failures = nativeLines.filter((line) => line.startsWith("!")).length;
console.log(`${differences} differences (${failures} of the texts fail, alike on both sides)`);
process.exit(differences === 0 ? 0 : 1);
