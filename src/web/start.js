// SPDX-License-Identifier: MIT
// The page from its first paint, before its module is ready, and a start that
// fails. A classic script, so that it runs where module scripts or
// WebAssembly do not, and where the module fails to load.
//
// The form is one calculator from the moment it is drawn: the ticked option's
// field is the only one that takes input, the compute button pressed early
// computes once the module is ready (vesk.js, from html[data-compute-pending]),
// a row of the one-column layout is one target, and the keypad's decimal key
// types the decimal separator. A start that is slow, or whose link falls
// silent, is a wait, which the style sheet says; a start that failed says so in
// words (#start-failed, an alert), naming the cause where it is known, and
// hides the form that would do nothing.
(() => {
  const root = document.documentElement;
  const isReady = () => root.dataset.ready === "true";
  const notice = document.getElementById("start-failed");
  // The notice's texts by cause: "wasm" (no WebAssembly), "file" (a file
  // missing or blocked), and the general one.
  const texts = { wasm: notice.dataset.wasm, file: notice.dataset.file, general: notice.textContent };

  const fail = (cause) => {
    if (isReady() || !notice.hidden) return;
    root.dataset.startFailed = cause in texts ? cause : "general";
    // Shown empty first, then filled, so that screen readers announce it.
    notice.textContent = "";
    notice.hidden = false;
    setTimeout(() => (notice.textContent = texts[cause] ?? texts.general), 50);
  };

  if (typeof WebAssembly !== "object") {
    fail("wasm");
    return;
  }
  if (!("noModule" in HTMLScriptElement.prototype)) {
    fail();
    return;
  }
  // A module script that cannot be loaded or is blocked (its own file or one
  // it imports) fires "error" at its element.
  for (const script of document.querySelectorAll('script[type="module"]')) {
    script.addEventListener("error", () => fail("file"));
  }
  // The module reports a start that failed, with its cause where known.
  document.addEventListener("vesk-start-failed", (event) => fail(event.detail));

  const options = [...document.querySelectorAll('input[name="function"]')];
  const fields = options.map((_, i) => document.getElementById(`text${i + 1}`));

  // Until the module is ready, the ticked option's field alone takes input,
  // and a field that stops taking it while it has the focus hands the focus
  // to the one that does (vesk.js draws the same from the form once ready).
  const drawTicked = () => {
    const live = fields[options.findIndex((option) => option.checked)];
    if (isReady() || !live) return;
    const focused = document.activeElement;
    fields.forEach((field) => (field.disabled = field !== live));
    if (focused !== live && fields.includes(focused)) live.focus();
  };
  options.forEach((option) => option.addEventListener("change", drawTicked));
  drawTicked();
  // As the window opens: the focus in the live field, unless the user has
  // already put it somewhere.
  if (!document.activeElement || document.activeElement === document.body) {
    fields.find((field) => !field.disabled)?.focus();
  }

  document.getElementById("command1").addEventListener("click", () => {
    if (!isReady()) root.dataset.computePending = "true";
  });

  // In the one-column layout a row is one target: a tap anywhere on it (its
  // option, the gap, its disabled field, which lets taps through to the row)
  // clicks its option, as a tap on the option itself would, then puts the
  // caret at the end of its field. Keys, and clicks the page makes, pass
  // untouched.
  const isColumnLayout = () => getComputedStyle(root).getPropertyValue("--layout").trim() === "column";
  document.querySelector(".client").addEventListener("click", (event) => {
    if (event.detail === 0 || !isColumnLayout()) return;
    const row = fields.findIndex((field, i) => {
      const bands = [field, options[i].closest("label")].map((element) => element.getBoundingClientRect());
      return event.clientY >= Math.min(...bands.map((band) => band.top)) &&
             event.clientY < Math.max(...bands.map((band) => band.bottom));
    });
    const field = fields[row];
    // The live field places the caret where tapped; an option's own button
    // (a target only where the style is missing) selects it by itself.
    if (!field || (event.target === field && !field.disabled) || event.target === options[row]) return;
    event.preventDefault(); // a label would click its option once more
    options[row].click();
    field.focus();
    field.setSelectionRange(field.value.length, field.value.length);
  });

  // The keypad's decimal key means the decimal separator, and a field reads
  // only the period as one: it types a period whatever character the keyboard
  // layout gives it ("," in Polish, where a comma would end the number). The
  // main keyboard's comma stays a comma; with Num Lock off the key is Delete.
  for (const field of fields) {
    field.addEventListener("keydown", (event) => {
      if (event.code !== "NumpadDecimal" || event.key.length !== 1 || event.key === "." ||
          event.ctrlKey || event.altKey || event.metaKey || event.isComposing) {
        return;
      }
      event.preventDefault();
      if (!document.execCommand("insertText", false, ".")) {
        field.setRangeText(".", field.selectionStart, field.selectionEnd, "end");
        field.dispatchEvent(new InputEvent("input", { bubbles: true, inputType: "insertText", data: "." }));
      }
    });
  }
})();
