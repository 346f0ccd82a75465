// SPDX-License-Identifier: MIT
// Watches the calculator's start, apart from its module script: a page whose
// start failed says so in words (#start-failed, an alert), naming the cause
// where it is known, and hides the form that would do nothing. A classic
// script, so that it runs where module scripts or WebAssembly do not, and
// where the module fails to load.
(() => {
  // A start that is still receiving its files is slow, not failed: only one
  // with no sign of life for this long counts as failed, and comes back
  // should a file arrive after all.
  const kSilenceLimitMs = 8000;
  const root = document.documentElement;
  const notice = document.getElementById("start-failed");
  // The notice's texts by cause: "wasm" (no WebAssembly), "file" (a file
  // missing or blocked), and the general one.
  const texts = { wasm: notice.dataset.wasm, file: notice.dataset.file, general: notice.textContent };
  let silence;
  let stalled = false;

  // A cause, or none; `stall` for a start that may yet come back.
  const fail = (cause, stall = false) => {
    clearTimeout(silence);
    if (root.dataset.ready === "true" || (!notice.hidden && !stalled)) return;
    stalled = stall;
    const text = texts[cause] ?? texts.general;
    root.dataset.startFailed = cause in texts ? cause : "general";
    // Shown empty first, then filled, so that screen readers announce it.
    notice.textContent = "";
    notice.hidden = false;
    setTimeout(() => (notice.textContent = text), 50);
  };
  const recover = () => {
    clearTimeout(silence);
    delete root.dataset.startFailed;
    notice.hidden = true;
  };
  // Each file that arrives, and each part of the module, is a sign of life.
  const alive = () => {
    if (root.dataset.ready === "true" || (!notice.hidden && !stalled)) return;
    if (stalled) {
      stalled = false;
      recover();
    }
    clearTimeout(silence);
    silence = setTimeout(() => fail(null, true), kSilenceLimitMs);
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
  document.addEventListener("vesk-progress", alive);
  try {
    new PerformanceObserver(alive).observe({ type: "resource", buffered: true });
  } catch {
    // no resource timing: the module's progress alone
  }
  alive();
  new MutationObserver(() => root.dataset.ready === "true" && recover())
    .observe(root, { attributes: true, attributeFilter: ["data-ready"] });
})();
