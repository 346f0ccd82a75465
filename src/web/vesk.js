// The page's glue: loads the calculator form compiled to WebAssembly, forwards
// the page's events to it and shows its state, as the desktop window does.

const kOptionCount = 4;
// Room for a result to the right of its label's left edge, up to the window's
// right margin, and the smallest size a long result may shrink to.
const kResultRightLimit = 515 - 8;
const kResultSmallestFontPx = 10;
const kFailureMessages = { 1: "Dzielenie przez zero.", 2: "Przepełnienie." };

// The module's C library writes nowhere (no console, no files): its few WASI
// imports answer "bad file descriptor".
const kBadFileDescriptor = 8;
const wasiImports = {
  fd_close: () => kBadFileDescriptor,
  fd_seek: () => kBadFileDescriptor,
  fd_write: () => kBadFileDescriptor,
};

export async function loadForm(wasmSource) {
  const module = await WebAssembly.compile(wasmSource);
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
  return {
    load: () => exports.vesk_load(),
    selectOption: (k) => exports.vesk_select_option(k),
    setFieldText(k, text) {
      const bytes = encoder.encode(text);
      const at = exports.vesk_reserve_text(bytes.length);
      new Uint8Array(exports.memory.buffer, at, bytes.length).set(bytes);
      exports.vesk_set_field_text(k);
    },
    // 0 when the result was set, 1 division by zero, 2 overflow.
    compute: () => exports.vesk_compute(),
    selectedOption: () => exports.vesk_selected_option(),
    isFieldEnabled: (k) => exports.vesk_field_enabled(k) === 1,
    resultText() {
      const at = exports.vesk_result_text();
      const length = exports.vesk_result_length();
      return decoder.decode(new Uint8Array(exports.memory.buffer, at, length));
    },
  };
}

// The decimal separator of the browser's language ("," for pl, "." for en).
function decimalSeparator() {
  const parts = new Intl.NumberFormat(navigator.languages?.[0] ?? navigator.language).formatToParts(0.5);
  return parts.find((part) => part.type === "decimal")?.value ?? ".";
}

// A long result keeps the label's left and top, grows to the right margin
// and then shrinks its font until the whole text fits.
function fitResult(label) {
  label.style.fontSize = "";
  const room = kResultRightLimit - label.offsetLeft;
  let size = parseFloat(getComputedStyle(label).fontSize);
  while (label.scrollWidth > room && size > kResultSmallestFontPx) {
    size = Math.max(kResultSmallestFontPx, size - 1);
    label.style.fontSize = `${size}px`;
  }
}

async function start() {
  const form = await loadForm(await fetch(new URL("vesk.wasm", import.meta.url)).then((r) => r.arrayBuffer()));
  const fields = [1, 2, 3, 4].map((k) => document.getElementById(`text${k}`));
  const options = [...document.querySelectorAll('input[name="function"]')];
  const compute = document.getElementById("command1");
  const result = document.getElementById("label5");
  const dialog = document.getElementById("failure");
  const separator = decimalSeparator();

  const show = () => {
    fields.forEach((field, i) => (field.disabled = !form.isFieldEnabled(i + 1)));
    const text = form.resultText().replace(".", separator);
    if (result.textContent !== text) {
      result.textContent = text;
      fitResult(result);
    }
  };

  options.forEach((option) =>
    option.addEventListener("change", () => {
      if (option.checked) {
        form.selectOption(Number(option.value));
        show();
      }
    }),
  );
  compute.addEventListener("click", () => {
    for (let k = 1; k <= kOptionCount; ++k) form.setFieldText(k, fields[k - 1].value);
    const failure = form.compute();
    show();
    if (failure !== 0) {
      document.getElementById("failure-message").textContent = kFailureMessages[failure];
      dialog.showModal();
    }
  });
  dialog.addEventListener("close", () => compute.focus());

  form.load();
  show();
  fields[0].focus();
  // For the tests and the benchmark: ready, and when (since navigation).
  document.documentElement.dataset.readyAt = String(performance.now());
  document.documentElement.dataset.ready = "true";
}

if (typeof document !== "undefined") start();
