// SPDX-License-Identifier: MIT
// The page's glue: loads the calculator form compiled to WebAssembly, forwards
// the page's events to it and shows its state, as the desktop window does.
// What it shows (texts, failure messages, the long-result rule) comes from
// face.js, made from the same file as the window's.
import { face } from "./face.js";

const kPointsPerPixel = 0.75;

// The module's C library writes nowhere (no console, no files): its few WASI
// imports answer "bad file descriptor".
const kBadFileDescriptor = 8;
const wasiImports = {
  fd_close: () => kBadFileDescriptor,
  fd_seek: () => kBadFileDescriptor,
  fd_write: () => kBadFileDescriptor,
};

// Compiles the module as it downloads where the host names its type.
async function compileModule(response) {
  if (WebAssembly.compileStreaming && response.headers.get("content-type") === "application/wasm") {
    return WebAssembly.compileStreaming(response);
  }
  return WebAssembly.compile(await response.arrayBuffer());
}

// A start that failed for want of a file (missing, or blocked on the way)
// says so in its own words (start.js).
function fileMissing(message) {
  const error = new Error(message);
  error.cause = "file";
  return error;
}

export async function loadForm(wasmResponse) {
  if (!wasmResponse.ok) throw fileMissing(`${wasmResponse.url}: ${wasmResponse.status}`);
  const module = await compileModule(wasmResponse);
  for (const wanted of WebAssembly.Module.imports(module)) {
    if (wanted.module !== "wasi_snapshot_preview1" || !(wanted.name in wasiImports)) {
      throw new Error(`vesk.wasm needs an import the page lacks: ${wanted.module}.${wanted.name}`);
    }
  }
  const instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: wasiImports });
  const exports = instance.exports;
  exports._initialize();
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  const text = (at, length) => decoder.decode(new Uint8Array(exports.memory.buffer, at, length));
  return {
    optionCount: () => exports.vesk_option_count(),
    load: () => exports.vesk_load(),
    selectOption: (k) => exports.vesk_select_option(k),
    setFieldText(k, text) {
      const bytes = encoder.encode(text);
      const at = exports.vesk_reserve_text(bytes.length);
      new Uint8Array(exports.memory.buffer, at, bytes.length).set(bytes);
      exports.vesk_set_field_text(k);
    },
    // null when the result was set, else the failure's message.
    compute: () =>
      exports.vesk_compute() === 0
        ? null
        : text(exports.vesk_failure_message(), exports.vesk_failure_message_length()),
    selectedOption: () => exports.vesk_selected_option(),
    isFieldEnabled: (k) => exports.vesk_field_enabled(k) === 1,
    resultText: () => text(exports.vesk_result_text(), exports.vesk_result_length()),
  };
}

// The decimal separator of the browser's first language that Intl knows
// ("," for pl, "." for en). The list comes from outside: a value that is no
// language tag, or one Intl does not know, is passed over, and "." stands
// where nothing can be learned.
export function decimalSeparator(languages) {
  for (const language of languages) {
    try {
      if (Intl.NumberFormat.supportedLocalesOf(language).length === 0) continue;
      const parts = new Intl.NumberFormat(language).formatToParts(0.5);
      return parts.find((part) => part.type === "decimal")?.value || ".";
    } catch {
      // not a language tag (or no Intl at all): try the next one
    }
  }
  return ".";
}

function browserLanguages() {
  const languages = [];
  try {
    languages.push(...(navigator.languages ?? []), navigator.language);
  } catch {
    // a browser that hides its languages
  }
  return languages.filter((language) => typeof language === "string");
}

// Which of the stylesheet's two layouts is shown: "window" or "column".
function isColumnLayout() {
  return getComputedStyle(document.documentElement).getPropertyValue("--layout").trim() === "column";
}

// A minimum font size (a browser setting) draws text larger than its size
// says, and the window's fixed places cannot grow with it: where the window's
// text would be drawn larger, the page takes the one-column layout, whose rows
// grow with their text, by making its media rule always hold.
function columnForMinimumFont() {
  // The same text at the window's size and at 50 pixels, where no minimum
  // applies, laid out together (one layout).
  const probes = ["1em", "50px"].map((size) => {
    const span = document.createElement("span");
    span.textContent = "0000";
    span.style.cssText = "position: absolute; visibility: hidden; white-space: nowrap";
    span.style.fontSize = size;
    return span;
  });
  document.body.append(...probes);
  const [drawn, large] = probes.map((span) => span.getBoundingClientRect().width);
  const windowText = parseFloat(getComputedStyle(probes[0]).fontSize);
  probes.forEach((span) => span.remove());
  if (drawn <= ((large * windowText) / 50) * 1.05) return;
  for (const sheet of document.styleSheets) {
    let rules;
    try {
      rules = sheet.cssRules;
    } catch {
      continue; // a sheet of another origin
    }
    for (const rule of rules) {
      if (rule instanceof CSSMediaRule && /pointer:\s*coarse/.test(rule.conditionText ?? rule.media.mediaText)) {
        rule.media.mediaText = "all";
      }
    }
  }
}

// A long result keeps its label's left and top and grows to the layout's
// right margin (as wide as its left one), then steps its font down until the
// whole text fits, as in the window.
function fitResult(label) {
  label.style.fontSize = "";
  const client = label.offsetParent;
  if (!client || label.textContent === "") return;
  // The window's places are in rem: pixels at 16 pixels a rem.
  const rem = parseFloat(getComputedStyle(document.documentElement).fontSize) / 16;
  const margin = isColumnLayout() ? label.offsetLeft : (rem * face.longResult.rightMarginTwips) / face.window.twipsPerPixel;
  const room = client.clientWidth - margin - label.offsetLeft;
  const text = document.createRange();
  text.selectNodeContents(label);
  const needed = () => text.getBoundingClientRect().width;
  const fullWidth = needed();
  if (fullWidth <= room) return;

  const { stepPoints: step, smallestPoints: smallest } = face.longResult;
  const fullSize = parseFloat(getComputedStyle(label).fontSize) * kPointsPerPixel;
  let size = Math.max(smallest, Math.floor((fullSize * room) / fullWidth / step) * step);
  label.style.fontSize = `${size}pt`;
  while (size - step >= smallest && needed() > room) {
    size -= step;
    label.style.fontSize = `${size}pt`;
  }
}

// Every result is announced, the heading then the value, also the same one
// again, as in the window: the text alternates between two forms that read
// alike, so that each is a change that screen readers speak.
function announce(region, text) {
  region.textContent = region.textContent === text ? `${text}\u00a0` : text;
}

// After a compute the result is on the screen (a phone held sideways, a page
// zoomed in, the on-screen keyboard open); it is scrolled to only when some
// of it is out of view.
function bringIntoView(element) {
  const box = element.getBoundingClientRect();
  const view = window.visualViewport;
  const [left, top] = view ? [view.offsetLeft, view.offsetTop] : [0, 0];
  const [width, height] = view ? [view.width, view.height] : [window.innerWidth, window.innerHeight];
  if (box.top >= top && box.bottom <= top + height && box.left >= left && box.right <= left + width) return;
  element.scrollIntoView({ block: "nearest", inline: "nearest" });
}

// Ctrl+C (Command+C) with no text selected copies the result, as in the
// window; a selection is copied as usual.
function isCopyKey(event) {
  return (event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey &&
         (event.key === "c" || event.key === "C" || event.code === "KeyC");
}
function hasSelectedText() {
  const focused = document.activeElement;
  if (focused instanceof HTMLInputElement && focused.type === "text" &&
      focused.selectionStart !== focused.selectionEnd) {
    return true;
  }
  return (window.getSelection()?.toString() ?? "") !== "";
}
function copyText(text) {
  // The async Clipboard API needs a secure context; elsewhere there is none.
  navigator.clipboard?.writeText(text).catch(() => {});
}

// Offline after one visit: the service worker keeps the site's files. Where
// there is none (plain HTTP, blocked storage, an older browser) the page
// simply stays online-only.
async function registerServiceWorker() {
  try {
    const container = navigator.serviceWorker;
    if (!container) return;
    const registration = await container.register("sw.js");
    // The worker keeps older builds' files while a page of theirs may still
    // ask for them: this page tells it which build it runs, by its script.
    container.controller?.postMessage({ ready: import.meta.url });
    // A new build's worker waits until it has every file of that build, and
    // takes over once every open page of the site is fully loaded and has
    // said so, never while one is still loading.
    const activate = (worker) => worker?.postMessage("activate");
    activate(registration.waiting);
    registration.addEventListener("updatefound", () => {
      const worker = registration.installing;
      worker?.addEventListener("statechange", () => {
        if (worker.state === "installed") activate(worker);
      });
    });
    // Said again when the page comes back to sight: a waiting worker that
    // was stopped meanwhile has forgotten.
    document.addEventListener("visibilitychange", () => {
      if (document.visibilityState === "visible") activate(registration.waiting);
    });
  } catch {
    // no service worker: nothing is lost but offline use
  }
}

async function start() {
  const url = new URL("vesk.wasm", import.meta.url);
  const response = await fetch(url).catch((error) => {
    throw fileMissing(`${url}: ${error}`);
  });
  const form = await loadForm(response);
  const fields = Array.from({ length: form.optionCount() }, (_, i) => document.getElementById(`text${i + 1}`));
  const options = [...document.querySelectorAll('input[name="function"]')];
  const compute = document.getElementById("command1");
  const result = document.getElementById("label5");
  const copy = document.getElementById("copy");
  const dialog = document.getElementById("failure");
  const announcement = document.getElementById("announcement");
  const separator = decimalSeparator(browserLanguages());

  // Everything shown comes from the form: the ticked option, the fields that
  // take input and the result. A field that stops taking input while it has
  // the focus hands the focus to the one that does. WebKit resets controls
  // that browsers must not restore (autocomplete="off") to their defaults
  // after the page comes back from its cache, with no event: the defaults
  // are kept equal to what is shown, so such a reset changes nothing.
  const show = () => {
    const selected = form.selectedOption();
    const focused = document.activeElement;
    options.forEach((option) => (option.checked = option.defaultChecked = Number(option.value) === selected));
    fields.forEach((field, i) => (field.disabled = !form.isFieldEnabled(i + 1)));
    if (fields.includes(focused) && focused.disabled) fields.find((field) => !field.disabled)?.focus();
    const text = form.resultText().replace(".", separator);
    if (result.textContent !== text) {
      result.textContent = text;
      copy.disabled = text === "";
      fitResult(result);
    }
  };
  // The option ticked in the page becomes the form's: one the browser
  // restored (a reload, Back) or the user ticked before the page was ready.
  const adoptTicked = () => {
    const ticked = options.find((option) => option.checked);
    if (ticked && Number(ticked.value) !== form.selectedOption()) form.selectOption(Number(ticked.value));
    show();
  };

  options.forEach((option) =>
    option.addEventListener("change", () => {
      if (option.checked) {
        form.selectOption(Number(option.value));
        show();
      }
    }),
  );
  const keepText = (field) => (field.defaultValue = field.value);
  fields.forEach((field) => {
    keepText(field);
    field.addEventListener("input", () => keepText(field));
  });
  const computeNow = () => {
    fields.forEach((field, i) => form.setFieldText(i + 1, field.value));
    const failure = form.compute();
    show();
    if (failure !== null) {
      document.getElementById("failure-message").textContent = failure;
      dialog.showModal();
      return;
    }
    announce(announcement, `${face.heading} ${result.textContent}`);
    bringIntoView(result);
  };
  compute.addEventListener("click", computeNow);
  dialog.addEventListener("close", () => compute.focus());

  copy.addEventListener("click", () => copyText(result.textContent));
  document.addEventListener("keydown", (event) => {
    if (isCopyKey(event) && !dialog.open && !hasSelectedText()) {
      event.preventDefault();
      if (result.textContent !== "") copyText(result.textContent);
    }
  });
  // The room for a long result changes with the layout and the fonts.
  window.addEventListener("resize", () => fitResult(result));
  document.fonts?.ready.then(() => fitResult(result));

  columnForMinimumFont();
  form.load();
  adoptTicked();
  // A page restored from the back/forward cache, or whose options the browser
  // restored late, shows the form's state again.
  window.addEventListener("pageshow", adoptTicked);
  // Ready (for the tests and the benchmark also when, since navigation); a
  // press of the compute button before (start.js) computes now, once, with
  // what the form holds now.
  const root = document.documentElement;
  root.dataset.readyAt = String(performance.now());
  root.dataset.ready = "true";
  if (root.dataset.computePending) {
    delete root.dataset.computePending;
    computeNow();
  }
  registerServiceWorker();
}

// A start that fails (no module, a corrupt one, no WebAssembly) is shown by
// start.js.
function reportStartFailure(error) {
  console.error(error);
  document.dispatchEvent(new CustomEvent("vesk-start-failed", { detail: error?.cause ?? null }));
}

if (typeof document !== "undefined") start().catch(reportStartFailure);
